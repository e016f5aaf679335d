#pragma once
// The runtime keys and the labels as every host has them: their members with the checks the
// element makes and the events they raise. A host's key or label derives from one of these
// beside its element state, shows what changed and calls raise...() when touched; the
// element delivers each event.

#include <cstdint>
#include <functional>
#include <string>

#include "model/element_state.h"
#include "platform/elements.h"

namespace orlenta::runtime {

class KeyControl : public RuntimeKey {
 public:
  // `element` is the key's own element state: its faults, its Enabled, its events' delivery.
  explicit KeyControl(ElementState& element) : element_(element) {}

  void setEnabled(bool enabled) override;
  void setPicture(PicturePtr picture) override;
  void setFocus() override;
  void onClick(EventHandler h) override { click_ = std::move(h); }
  void onKeyDown(std::function<void(int16_t&, int16_t&)> h) override { keyDown_ = std::move(h); }
  void onKeyPress(std::function<void(int16_t&)> h) override { keyPress_ = std::move(h); }
  void onLostFocus(EventHandler h) override { lostFocus_ = std::move(h); }

  // The events themselves, whatever the key's state.
  void raiseClick();
  void raiseKeyDown(int16_t keyCode, int16_t shift);
  void raiseKeyPress(int16_t keyAscii);
  void raiseLostFocus();

  // The full path of the picture the key shows, or "" for none.
  std::string picture;

 protected:
  virtual void showPicture(const PicturePtr& /*picture*/) {}
  virtual void takeFocus() {}

 private:
  ElementState& element_;
  EventHandler click_, lostFocus_;
  std::function<void(int16_t&, int16_t&)> keyDown_;
  std::function<void(int16_t&)> keyPress_;
};

class LabelControl : public Label {
 public:
  explicit LabelControl(ElementState& element) : element_(element) {}
  void setEnabled(bool enabled) override;
  void setCaption(const std::string& caption) override;
  void onClick(EventHandler h) override { click_ = std::move(h); }
  void raiseClick();

 private:
  ElementState& element_;
  EventHandler click_;
};

}  // namespace orlenta::runtime
