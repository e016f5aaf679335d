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
#include "runtime/footer_key.h"
#include "runtime/input_line_model.h"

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
};

class MemoryInputLine : public MemoryElement, public InputLine {
 public:
  MemoryInputLine(Faults& faults, const design::Element& design);
  // Fault operations "input.key", "input.starttext", "input.textsize.get",
  // "input.textsize.put", "input.visible.get", "input.visible.put".
  void keyInput(int16_t code) override;
  void setStartText(const std::string& text) override;
  Variant textSize() override;
  void setTextSize(float size) override;
  Variant visible() override;
  void setVisible(bool visible) override;
  void onEnde(std::function<void(std::string&)> h) override { ende_ = std::move(h); }
  void onAenderung(EventHandler h) override { aenderung_ = std::move(h); }
  void onClick(EventHandler h) override { click_ = std::move(h); }

  runtime::InputLineModel model;
  std::vector<int16_t> keys;  // every key input code received
  Variant size = Variant(static_cast<int16_t>(design::kInputLine.fontsize));
  bool shown() const;
  void touch();

 private:
  std::function<void(std::string&)> ende_;
  EventHandler aenderung_, click_;
};

class MemoryFooter : public MemoryElement, public Footer {
 public:
  using MemoryElement::MemoryElement;
  // Fault operations "footer.enabled", "footer.code", "footer.colour", "footer.picture",
  // "footer.readcolour", argument the key number.
  void setKeyEnabled(uint8_t key, bool enabled) override;
  void setKeyCode(uint8_t key, int16_t code) override;
  void setKeyColour(uint8_t key, int32_t colour) override;
  void setKeyPicture(uint8_t key, const std::string& fileName) override;
  Variant keyColour(int16_t key) override;
  void onTasteClick(std::function<void(int16_t&)> h) override { tasteClick_ = std::move(h); }

  using Key = runtime::FooterKey;
  static constexpr int kKeys = 11;
  std::array<Key, kKeys + 1> keys{};  // 1 to 11; 0 unused
  // A touch on key k: only an enabled key raises TasteClick.
  void touch(int16_t key);
  void raiseTasteClick(int16_t key);

 private:
  static bool isKey(int key) { return key >= 1 && key <= kKeys; }
  Key& at(int key);
  std::function<void(int16_t&)> tasteClick_;
};

class MemoryLanguage : public MemoryElement, public LanguageSelector {
 public:
  using MemoryElement::MemoryElement;
  // Fault operation "text", argument the key. A key without a text gives the key itself.
  Variant text(const std::string& key) override;
  std::map<std::string, std::string> texts{{"Standard.15000", "Editing is not permitted"}};
};

class MemorySurface : public Surface {
 public:
  explicit MemorySurface(Faults& faults) : faults_(faults) {}
  // Fault operations "surface.height", "surface.width", "surface.picture",
  // "surface.persistent", "surface.rectangle", "surface.line".
  void setHeight(float twips) override;
  void setWidth(float twips) override;
  void setPicture(PicturePtr picture) override;
  void setPersistentDrawing(bool on) override;
  void drawRectangle(float x1, float y1, float x2, float y2, int32_t colour) override;
  void drawLine(float x1, float y1, float x2, float y2, int32_t colour) override;

  struct Figure {
    bool rectangle;
    float x1, y1, x2, y2;
    int32_t colour;
    bool persistent;
  };
  float height = design::kDesignHeight, width = design::kDesignWidth;
  std::string picture;
  bool persistent = false;
  std::vector<Figure> figures;
  // A repaint: what was drawn without persistent drawing is lost.
  void repaint();

 private:
  Faults& faults_;
};

}  // namespace orlenta::memory
