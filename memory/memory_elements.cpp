/*
 * Plays the screen's elements in memory: setters record what they are given, and touch or raise
 * methods deliver events to the registered handlers. Fault-checked members call check before they
 * change anything, so a fault raised there leaves the recorded state as it was. Touches respect
 * the element's state, while the raise methods skip it; an event without a handler does nothing.
 */
#include "memory/memory_elements.h"

#include "base/failure.h"

namespace orlenta::memory {

namespace {

std::string pictureName(const PicturePtr& picture) {
  return picture ? picture->path() : "";
}

}  // namespace

void MemoryKey::setEnabled(bool enabled) {
  putEnabled(enabled);
}

void MemoryKey::setPicture(PicturePtr p) {
  check("put", "Picture");
  picture = pictureName(p);
}

void MemoryKey::setFocus() {
  check("call", "SetFocus");
  // focusCount_ and focused_ are references handed in at construction, so keys given the same ones
  // show which key took the focus last.
  ++focusCount_;
  focused_ = id();
}

void MemoryKey::touch() {
  if (enabled() && visible()) raiseClick();
}

void MemoryKey::raiseClick() {
  if (click_) click_();
}

void MemoryKey::keyDown(int16_t keyCode, int16_t shift) {
  // The handler takes references to this call's own copies, so a code it changes is not seen by
  // the caller.
  if (keyDown_) keyDown_(keyCode, shift);
}

void MemoryKey::keyPress(int16_t keyAscii) {
  if (keyPress_) keyPress_(keyAscii);
}

void MemoryKey::loseFocus() {
  // Another key may already have taken the focus, so only this key's own id is cleared. It happens
  // before the handler runs, so a focus set there is kept.
  if (focused_ == id()) focused_.clear();
  if (lostFocus_) lostFocus_();
}

void MemoryLabel::setEnabled(bool enabled) {
  putEnabled(enabled);
}

void MemoryLabel::setCaption(const std::string& caption) {
  check("put", "Caption");
  store("Caption", caption);
}

std::string MemoryLabel::caption() const {
  return toText(property("Caption"));
}

void MemoryLabel::touch() {
  if (enabled() && visible()) raiseClick();
}

void MemoryLabel::raiseClick() {
  if (click_) click_();
}

void MemoryImage::setPicture(PicturePtr p) {
  check("put", "Picture");
  picture = pictureName(p);
}

MemoryInputLine::MemoryInputLine(Faults& faults, const design::Element& d)
    : MemoryElement(faults, d), model(design::kInputLine.laenge) {
  // Hidden at the start, whatever the design says.
  store("Visible", Variant::boolean(false));
  // The callbacks look up the handler when they fire, so it can be registered later. They hold
  // this, so the object must stay at its address.
  model.changed = [this] {
    if (aenderung_) aenderung_();
  };
  model.ended = [this](std::string& text) {
    if (ende_) ende_(text);
  };
}

void MemoryInputLine::keyInput(int16_t code) {
  faults_.check("input.key", std::to_string(code));
  keys.push_back(code);
  model.key(code);
}

void MemoryInputLine::setStartText(const std::string& text) {
  faults_.check("input.starttext");
  model.setStartText(text);
}

Variant MemoryInputLine::textSize() {
  faults_.check("input.textsize.get");
  return size;
}

void MemoryInputLine::setTextSize(float s) {
  faults_.check("input.textsize.put");
  size = s;
}

Variant MemoryInputLine::visible() {
  faults_.check("input.visible.get");
  return property("Visible");
}

void MemoryInputLine::setVisible(bool v) {
  faults_.check("input.visible.put");
  store("Visible", Variant::boolean(v));
}

bool MemoryInputLine::shown() const {
  // Goes past the fault check in visible(), so touch() does not run into "input.visible.get".
  return MemoryElement::visible();
}

void MemoryInputLine::touch() {
  if (shown() && click_) click_();
}

MemoryFooter::Key& MemoryFooter::at(int key) {
  // The setters and keyColour get here after their fault check, so a bad key such as 0 or 12 fails
  // with nothing changed.
  if (!isKey(key)) throw Failure(err::kSubscript, standardDescription(err::kSubscript), "Fußzeile");
  return keys[static_cast<size_t>(key)];
}

void MemoryFooter::setKeyEnabled(uint8_t key, bool enabled) {
  faults_.check("footer.enabled", std::to_string(key));
  at(key).enabled = enabled;
}

void MemoryFooter::setKeyCode(uint8_t key, int16_t code) {
  faults_.check("footer.code", std::to_string(key));
  at(key).code = code;
}

void MemoryFooter::setKeyColour(uint8_t key, int32_t colour) {
  faults_.check("footer.colour", std::to_string(key));
  at(key).colour = colour;
}

void MemoryFooter::setKeyPicture(uint8_t key, const std::string& fileName) {
  faults_.check("footer.picture", std::to_string(key));
  at(key).picture = fileName;
}

Variant MemoryFooter::keyColour(int16_t key) {
  faults_.check("footer.readcolour", std::to_string(key));
  return Variant(at(key).colour);
}

void MemoryFooter::touch(int16_t key) {
  // A key outside 1 to 11 is ignored here instead of failing as in at().
  if (isKey(key) && keys[static_cast<size_t>(key)].enabled) raiseTasteClick(key);
}

void MemoryFooter::raiseTasteClick(int16_t key) {
  if (tasteClick_) tasteClick_(key);
}

Variant MemoryLanguage::text(const std::string& key) {
  faults_.check("text", key);
  auto it = texts.find(key);
  return Variant(it == texts.end() ? key : it->second);
}

void MemorySurface::setHeight(float twips) {
  faults_.check("surface.height");
  height = twips;
}

void MemorySurface::setWidth(float twips) {
  faults_.check("surface.width");
  width = twips;
}

void MemorySurface::setPicture(PicturePtr p) {
  faults_.check("surface.picture");
  picture = pictureName(p);
}

void MemorySurface::setPersistentDrawing(bool on) {
  faults_.check("surface.persistent");
  persistent = on;
}

void MemorySurface::drawRectangle(float x1, float y1, float x2, float y2, int32_t colour) {
  faults_.check("surface.rectangle");
  // The persistent setting is copied into the figure, so switching it later affects only later
  // drawing.
  figures.push_back({true, x1, y1, x2, y2, colour, persistent});
}

void MemorySurface::drawLine(float x1, float y1, float x2, float y2, int32_t colour) {
  faults_.check("surface.line");
  figures.push_back({false, x1, y1, x2, y2, colour, persistent});
}

void MemorySurface::repaint() {
  std::erase_if(figures, [](const Figure& f) { return !f.persistent; });
}

}  // namespace orlenta::memory
