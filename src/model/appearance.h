#pragma once
// How the runtime's elements look, as data every host draws the same way: font classes,
// alignment codes, the colours of the panel and the keyboard's key codes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orlenta::runtime {

// A font class of the runtime's font configuration: "LSU" followed by a size in points is
// Lucida Sans Unicode, bold, at that size.
struct Font {
  std::string family;
  float points = 0;
  bool bold = false;
};
std::optional<Font> fontClass(std::string_view name);
// Fonts of about the same widths where that font is not installed, then any sans-serif.
inline constexpr const char* kFallbackFamilies[] = {"Liberation Sans", "DejaVu Sans"};

// Text alignment codes 0 left, 1 right, 2 centred; 3 to 5 the same for right-to-left text.
enum class HorizontalAlign { Left, Right, Centre };
struct Alignment {
  HorizontalAlign align = HorizontalAlign::Left;
  bool rightToLeft = false;
};
// Codes outside 0 to 5 read as 0.
Alignment alignment(int code);

// A colour 0xBBGGRR as red, green and blue.
struct Rgb {
  int red, green, blue;
};
inline Rgb rgb(int32_t colour) {
  return {colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF};
}

// Key codes of KeyDown (the virtual key codes of the panel's keyboard).
namespace vk {
inline constexpr int16_t kBack = 8, kTab = 9, kReturn = 13, kShift = 16, kControl = 17, kMenu = 18,
                         kEscape = 27, kSpace = 32, kPrior = 33, kNext = 34, kEnd = 35, kHome = 36,
                         kLeft = 37, kUp = 38, kRight = 39, kDown = 40, kInsert = 45, kDelete = 46,
                         kF1 = 112;
// Shift state of KeyDown.
inline constexpr int16_t kShiftMask = 1, kCtrlMask = 2, kAltMask = 4;
}  // namespace vk

// The runtime keys the screen's design binds to a keyboard key: the key raises their Click.
struct KeyBinding {
  std::string_view element;
  int index;
  int16_t keyCode;
};
inline constexpr KeyBinding kKeyBindings[] = {{"Cursor", 0, vk::kLeft}, {"Cursor", 1, vk::kRight}};

// Twips on a screen with the given twips per pixel, in whole pixels.
int pixels(float twips, float twipsPerPixel);

}  // namespace orlenta::runtime
