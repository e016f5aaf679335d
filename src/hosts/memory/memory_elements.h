#pragma once
// In-memory hosted elements: each keeps its properties by name, records what the control set,
// checks Faults before every member and raises its events when a test touches it.

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "control/layout/design_layout.h"
#include "model/element_state.h"
#include "model/faults.h"
#include "model/footer_model.h"
#include "model/input_line_control.h"
#include "model/key_controls.h"
#include "model/surface_model.h"
#include "platform/elements.h"
#include "runtime/files/language_texts.h"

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
};

class MemoryKey : public MemoryElement, public runtime::KeyControl {
 public:
  MemoryKey(Faults& faults, const design::Element& design, int& focusCount, std::string& focused)
      : MemoryElement(faults, design),
        KeyControl(static_cast<ElementState&>(*this)),
        focusCount_(focusCount),
        focused_(focused) {}
  std::optional<std::string> pictureShown() const override { return picture; }
  // A touch as on the panel: only an enabled, visible key raises Click.
  void touch();
  void keyDown(int16_t keyCode, int16_t shift = 0) { raiseKeyDown(keyCode, shift); }
  void keyPress(int16_t keyAscii) { raiseKeyPress(keyAscii); }
  void loseFocus();

 protected:
  void takeFocus() override;

 private:
  int& focusCount_;
  std::string& focused_;
};

class MemoryLabel : public MemoryElement, public runtime::LabelControl {
 public:
  MemoryLabel(Faults& faults, const design::Element& design)
      : MemoryElement(faults, design), LabelControl(static_cast<ElementState&>(*this)) {}
  std::string caption() const;
  void touch();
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
  // Fault operation "text", argument the key. A key without a text gives its built-in text,
  // as on every host.
  Variant text(const std::string& key) override;
  // The language file's texts: none unless a test or the headless host gives them.
  runtime::LanguageTexts texts;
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
