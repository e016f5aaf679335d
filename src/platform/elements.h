#pragma once
// The hosted elements of the control's surface, one interface per role. Every element also
// answers by name (Dispatch) to its extender properties "Left", "Top", "Width", "Height",
// "Enabled" and "Visible", and the text elements to "Font", "FontClass" and "Alignment".
// Events reach the control through the handlers it binds with the on...() members.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/dispatch.h"
#include "platform/system.h"

namespace orlenta {

using EventHandler = std::function<void()>;

// Member ids of the sibling controls and runtime elements, as the runtime dispatches them.
namespace member {
inline constexpr int32_t kFooterKeyEnabled = 0x68030004;
inline constexpr int32_t kFooterKeyCode = 0x68030005;
inline constexpr int32_t kFooterKeyColourSet = 0x68030006;
inline constexpr int32_t kFooterKeyPicture = 0x68030007;
inline constexpr int32_t kFooterKeyColourRead = 0x68030008;
inline constexpr int32_t kInputKey = 0x68030000;
inline constexpr int32_t kInputStartText = 0x68030001;
inline constexpr int32_t kInputTextSize = 0x68030003;
inline constexpr int32_t kInputVisible = static_cast<int32_t>(0x80010007);
inline constexpr int32_t kKeyEnabled = static_cast<int32_t>(0x8001000D);
inline constexpr int32_t kKeyLeft = static_cast<int32_t>(0x80010003);
inline constexpr int32_t kKeyTop = static_cast<int32_t>(0x80010004);
inline constexpr int32_t kKeyWidth = static_cast<int32_t>(0x80010005);
inline constexpr int32_t kKeyHeight = static_cast<int32_t>(0x80010006);
inline constexpr int32_t kKeyPicture = 0x28;
inline constexpr int32_t kKeySetFocus = static_cast<int32_t>(0x80011000);
inline constexpr int32_t kLanguageTextByKey = 0x22;
}  // namespace member

// Element kinds without members of their own: lines, runtime texts, the header, the variable
// input. Lines answer to "X1", "Y1", "X2", "Y2".
using PlainElement = Dispatch;

// A runtime key (VWSKey): the level toggles, the cursor keys and the focus key PseudoTaste.
class RuntimeKey : public virtual Dispatch {
 public:
  virtual void setEnabled(bool enabled) = 0;
  // A picture from the picture loader, or nullptr for none.
  virtual void setPicture(PicturePtr picture) = 0;
  virtual void setFocus() = 0;
  virtual void onClick(EventHandler handler) = 0;
  virtual void onKeyDown(std::function<void(int16_t& keyCode, int16_t& shift)> handler) = 0;
  virtual void onKeyPress(std::function<void(int16_t& keyAscii)> handler) = 0;
  virtual void onLostFocus(EventHandler handler) = 0;
};

// A label: the level headings and the password fields.
class Label : public virtual Dispatch {
 public:
  virtual void setEnabled(bool enabled) = 0;
  virtual void setCaption(const std::string& caption) = 0;
  virtual void onClick(EventHandler handler) = 0;
};

// The picture element beside the headings.
class ImageElement : public virtual Dispatch {
 public:
  virtual void setPicture(PicturePtr picture) = 0;
};

// The maker's input line ("WexlorEingabeZeile.EingabeZeile"). It edits in password-entry
// mode: it never shows what it edits.
class InputLine : public virtual Dispatch {
 public:
  // One key stroke: a character code 1 to 254, or one of the codes 1008, 1013, 1027, 2011,
  // 2013, 2014, 2020 and 2022.
  virtual void keyInput(int16_t code) = 0;
  virtual void setStartText(const std::string& text) = 0;
  // A text the line shows beside what is typed, asking for it ("Repeat the password"); empty
  // for none.
  virtual void setPrompt(const std::string& text) = 0;
  virtual Variant textSize() = 0;
  virtual void setTextSize(float size) = 0;
  virtual Variant visible() = 0;
  virtual void setVisible(bool visible) = 0;
  virtual void onEnde(std::function<void(std::string& text)> handler) = 0;
  virtual void onAenderung(EventHandler handler) = 0;
  virtual void onClick(EventHandler handler) = 0;
};

// The maker's footer ("WexlorFußzeile.Fußzeile"): eleven keys numbered 1 to 11.
class Footer : public virtual Dispatch {
 public:
  virtual void setKeyEnabled(uint8_t key, bool enabled) = 0;
  virtual void setKeyCode(uint8_t key, int16_t code) = 0;
  virtual void setKeyColour(uint8_t key, int32_t colour) = 0;
  virtual void setKeyPicture(uint8_t key, const std::string& fileName) = 0;
  virtual Variant keyColour(int16_t key) = 0;
  virtual void onTasteClick(std::function<void(int16_t& key)> handler) = 0;
};

// The runtime's language selector (VWSLangSelect).
class LanguageSelector : public virtual Dispatch {
 public:
  // The text of a language-text key ("Standard.15000") in the panel's current language.
  virtual Variant text(const std::string& key) = 0;
};

// The control's own surface in the container.
class Surface {
 public:
  virtual ~Surface() = default;
  virtual void setHeight(float twips) = 0;
  virtual void setWidth(float twips) = 0;
  virtual void setPicture(PicturePtr picture) = 0;
  // While on, what is drawn becomes part of the background and survives repainting.
  virtual void setPersistentDrawing(bool on) = 0;
  virtual void drawRectangle(float x1, float y1, float x2, float y2, int32_t colour) = 0;
  virtual void drawLine(float x1, float y1, float x2, float y2, int32_t colour) = 0;
};

}  // namespace orlenta
