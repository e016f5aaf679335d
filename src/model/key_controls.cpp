/*
 * Connects the members of keys and labels to their element state. Setters run the element's check
 * first and then store the value or call the host's hook, so a check that throws leaves everything
 * as it was. Events go the other way: a raise...() call passes a closure to deliver(), and an
 * unset handler is skipped inside it.
 */
#include "model/key_controls.h"

namespace orlenta::runtime {

namespace {

// The Enabled property as a key or label takes it from the control.
void putEnabled(ElementState& element, bool enabled) {
  element.check("put", "Enabled");
  element.store("Enabled", Variant::boolean(enabled));
}

}  // namespace

void KeyControl::setEnabled(bool enabled) {
  putEnabled(element_, enabled);
}

void KeyControl::setPicture(PicturePtr p) {
  element_.check("put", "Picture");
  picture = p ? p->path() : "";
  showPicture(p);
}

void KeyControl::setFocus() {
  element_.check("call", "SetFocus");
  takeFocus();
}

void KeyControl::raiseClick() {
  element_.deliver([this] {
    if (click_) click_();
  });
}

void KeyControl::raiseKeyDown(int16_t keyCode, int16_t shift) {
  // The handler gets references to this call's own parameters, so what it writes there does not
  // reach the caller.
  element_.deliver([&] {
    if (keyDown_) keyDown_(keyCode, shift);
  });
}

void KeyControl::raiseKeyPress(int16_t keyAscii) {
  element_.deliver([&] {
    if (keyPress_) keyPress_(keyAscii);
  });
}

void KeyControl::raiseLostFocus() {
  element_.deliver([this] {
    if (lostFocus_) lostFocus_();
  });
}

void LabelControl::setEnabled(bool enabled) {
  putEnabled(element_, enabled);
}

void LabelControl::setCaption(const std::string& caption) {
  element_.check("put", "Caption");
  element_.store("Caption", caption);
}

void LabelControl::raiseClick() {
  element_.deliver([this] {
    if (click_) click_();
  });
}

}  // namespace orlenta::runtime
