/*
 * Puts fault checks and event delivery around the line model. A member that runs a check does so
 * before it changes anything, then updates the model, a field or, for visibility, the element
 * state. The model's callbacks come back through the element's deliver(), which leads to the
 * handlers set with onAenderung() and onEnde().
 */
#include "model/input_line_control.h"

#include "control/layout/design_layout.h"

namespace orlenta::runtime {

InputLineControl::InputLineControl(Faults& faults, ElementState& element)
    : model(design::kInputLine.laenge),
      size(static_cast<int16_t>(design::kInputLine.fontsize)),
      faults_(faults),
      element_(element) {
  model.changed = [this] {
    lineChanged();
    element_.deliver([this] {
      if (aenderung_) aenderung_();
    });
  };
  // `text` is a copy made by the model's key(), so a handler that writes to it leaves the edited
  // line as it was.
  model.ended = [this](std::string& text) {
    element_.deliver([&] {
      if (ende_) ende_(text);
    });
  };
}

void InputLineControl::keyInput(int16_t code) {
  faults_.check("input.key", std::to_string(code));
  model.key(code);
  // Needed although a text change has already called it: 2011 or 2020 only moves the cursor, and
  // the model raises no `changed` for that.
  lineChanged();
}

void InputLineControl::setStartText(const std::string& text) {
  faults_.check("input.starttext");
  model.setStartText(text);
  lineChanged();
}

void InputLineControl::setPrompt(const std::string& text) {
  faults_.check("input.prompt");
  prompt = text;
  lineChanged();
}

Variant InputLineControl::textSize() {
  faults_.check("input.textsize.get");
  return size;
}

void InputLineControl::setTextSize(float points) {
  faults_.check("input.textsize.put");
  size = points;
  lineChanged();
}

Variant InputLineControl::visible() {
  faults_.check("input.visible.get");
  return Variant::boolean(shown());
}

void InputLineControl::setVisible(bool visible) {
  faults_.check("input.visible.put");
  element_.store("Visible", Variant::boolean(visible));
}

void InputLineControl::touch() {
  if (shown())
    element_.deliver([this] {
      if (click_) click_();
    });
}

void InputLineControl::resetLine() {
  element_.store("Visible", Variant::boolean(false));
  model.setStartText({});
  prompt.clear();
  size = static_cast<int16_t>(design::kInputLine.fontsize);
  lineChanged();
}

}  // namespace orlenta::runtime
