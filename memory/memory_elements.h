#pragma once
// In-memory hosted elements: each keeps its properties by name, records what the control set,
// checks Faults before every member and raises its events when a test touches it.

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "layout/design_layout.h"
#include "platform/elements.h"
#include "runtime/element_state.h"
#include "runtime/faults.h"
#include "runtime/footer_model.h"
#include "runtime/input_line_control.h"
#include "runtime/surface_model.h"

namespace orlenta::memory {

using runtime::Call;
using runtime::Faults;
using runtime::kInjectedNumber;

// An element's properties by name, as the runtime keeps them, with what a test asks of it.
class MemoryElement : public runtime::ElementState {
 public:
  using ElementState::ElementState;
  bool enabled() const { return flag("Enabled"); }
  bool visible() const { return flag("Visible"); }

 protected:
  // The Enabled property as a key or label takes it from the control.
  void putEnabled(bool enabled) {
    check("put", "Enabled");
    store("Enabled", Variant::boolean(enabled));
  }
};

class MemoryKey : public MemoryElement, public RuntimeKey {
 public:
  MemoryKey(Faults& faults, const design::Element& design, int& focusCount, std::string& focused)
      : MemoryElement(faults, design), focusCount_(focusCount), focused_(focused) {}
  void setEnabled(bool enabled) override;
  void setPicture(PicturePtr picture) override;
  void setFocus() override;
  void onClick(EventHandler handler) override { click_ = std::move(handler); }
  void onKeyDown(std::function<void(int16_t&, int16_t&)> h) override { keyDown_ = std::move(h); }
  void onKeyPress(std::function<void(int16_t&)> h) override { keyPress_ = std::move(h); }
  void onLostFocus(EventHandler handler) override { lostFocus_ = std::move(handler); }

  // The file the key shows, or "" for none.
  std::string picture;
  std::optional<std::string> pictureShown() const override { return picture; }
  // A touch as on the panel: only an enabled, visible key raises Click.
  void touch();
  // The event itself, whatever the key's state (a host that delivers it anyway).
  void raiseClick();
  void keyDown(int16_t keyCode, int16_t shift = 0);
  void keyPress(int16_t keyAscii);
  void loseFocus();

 private:
  int& focusCount_;
  std::string& focused_;
  EventHandler click_, lostFocus_;
  std::function<void(int16_t&, int16_t&)> keyDown_;
  std::function<void(int16_t&)> keyPress_;
};

class MemoryLabel : public MemoryElement, public Label {
 public:
  using MemoryElement::MemoryElement;
  void setEnabled(bool enabled) override;
  void setCaption(const std::string& caption) override;
  void onClick(EventHandler handler) override { click_ = std::move(handler); }
  std::string caption() const;
  void touch();
  void raiseClick();

 private:
  EventHandler click_;
};

class MemoryImage : public MemoryElement, public ImageElement {
 public:
  using MemoryElement::MemoryElement;
  void setPicture(PicturePtr picture) override;
  std::string picture;
  std::optional<std::string> pictureShown() const override { return picture; }
};

class MemoryInputLine : public MemoryElement, public runtime::InputLineControl {
 public:
  MemoryInputLine(Faults& faults, const design::Element& design)
      : MemoryElement(faults, design), InputLineControl(faults, *this) {
    resetLine();
  }
  void keyInput(int16_t code) override;
  void reset() override;

  std::vector<int16_t> keys;  // every key input code received
};

class MemoryFooter : public MemoryElement, public runtime::FooterModel {
 public:
  MemoryFooter(Faults& faults, const design::Element& design)
      : MemoryElement(faults, design), FooterModel(faults) {}
  void reset() override;

  using Key = runtime::FooterKey;
  // A touch on key k: only an enabled key raises TasteClick.
  void touch(int16_t key);
  void raiseTasteClick(int16_t key);
};

class MemoryLanguage : public MemoryElement, public LanguageSelector {
 public:
  using MemoryElement::MemoryElement;
  // Fault operation "text", argument the key. A key without a text gives the key itself.
  Variant text(const std::string& key) override;
  std::map<std::string, std::string> texts{{"Standard.15000", "Editing is not permitted"}};
};

class MemorySurface : public runtime::SurfaceModel {
 public:
  using SurfaceModel::SurfaceModel;

  struct Figure : runtime::Figure {
    bool persistent;
  };
  std::vector<Figure> figures;
  // A repaint: what was drawn without persistent drawing is lost.
  void repaint();

 protected:
  void drawn(const runtime::Figure& figure) override { figures.push_back({figure, persistent}); }
};

}  // namespace orlenta::memory
