#pragma once
// The maker's input line as every host has it: the line being edited, its text size and the
// checks and events of its members. A host's input line element derives from it beside its
// element state, draws the line and delivers the events the way its events reach the control.

#include <cstdint>
#include <functional>
#include <string>

#include "model/element_state.h"
#include "model/input_line_model.h"
#include "platform/elements.h"

namespace orlenta::runtime {

class InputLineControl : public InputLine {
 public:
  // `element` is the input line's own element state, which keeps "Visible". The host's
  // element calls resetLine() once it is complete.
  InputLineControl(Faults& faults, ElementState& element);

  // Fault operations "input.key", "input.starttext", "input.prompt", "input.textsize.get",
  // "input.textsize.put", "input.visible.get", "input.visible.put".
  void keyInput(int16_t code) override;
  void setStartText(const std::string& text) override;
  void setPrompt(const std::string& text) override;
  Variant textSize() override;
  void setTextSize(float size) override;
  Variant visible() override;
  void setVisible(bool visible) override;
  void onEnde(std::function<void(std::string&)> h) override { ende_ = std::move(h); }
  void onAenderung(EventHandler h) override { aenderung_ = std::move(h); }
  void onClick(EventHandler h) override { click_ = std::move(h); }

  bool shown() const { return element_.flag("Visible"); }
  size_t length() const { return model.length(); }
  // A touch on the line: Click, while it is shown.
  void touch();
  // Hidden, empty, in the design's text size, as the container creates it.
  void resetLine();

  // The line being edited and the text size. Tests may set them directly.
  InputLineModel model;
  Variant size;
  std::string prompt;

 protected:
  // What the host shows changed: the text, the cursor or the text size.
  virtual void lineChanged() {}
  EventHandler click_;

 private:
  Faults& faults_;
  ElementState& element_;
  std::function<void(std::string&)> ende_;
  EventHandler aenderung_;
};

}  // namespace orlenta::runtime
