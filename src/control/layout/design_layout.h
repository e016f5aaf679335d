#pragma once
// The screen's design-time layout at 1280 x 1024 pixels (15 twips per pixel): every hosted
// element with its kind, name, index, position, font, text and appearance. Hosts create the
// elements from this table; none keeps a position or a caption of its own.

#include <cstdint>
#include <span>
#include <string_view>

namespace orlenta::design {

enum class Kind {
  Line,
  Label,
  Image,
  InputLine,
  Header,
  VarInput,
  Footer,
  RuntimeText,
  RuntimeKey,
  LanguageSelector,
};

// The class name an element of that kind answers with ("VWSIndex", "Label", ...).
std::string_view className(Kind kind);

inline constexpr int kNoIndex = -1;
inline constexpr int32_t kNoColour = -1;

// Text alignment codes of the runtime: 0 left, 1 right, 2 centred; 3 to 5 the mirrored ones.
inline constexpr int kLeft = 0;
inline constexpr int kCentred = 2;

struct Font {
  std::string_view name;
  float size = 0;  // 0: the element has no font
  bool bold = false;
};

struct Element {
  std::string_view name;
  int index = kNoIndex;
  Kind kind = Kind::Label;
  // Left, Top, Width, Height in twips; for lines X1, Y1, X2, Y2.
  float left = 0, top = 0, width = 0, height = 0;
  // A caption, or a language-text key beginning with "@".
  std::string_view text;
  Font font;
  int alignment = kLeft;
  int32_t backColour = kNoColour;  // kNoColour: transparent
  bool border = false;
  bool visible = true;
};

// The screen is designed at 15 twips a pixel (96 dots an inch), for 1280 x 1024 pixels; a host
// that cannot measure its screen takes the same.
inline constexpr int16_t kTwipsPerPixel = 15;
inline constexpr float kDesignWidth = 1280 * kTwipsPerPixel;
inline constexpr float kDesignHeight = 1024 * kTwipsPerPixel;
inline constexpr int32_t kSurfaceColour = 0xC0C0C0;

// The stored settings of the maker's input line and footer.
struct InputLineSettings {
  int fontsize = 60;
  bool mitzweiund = true;
  int laenge = 10;
  bool passworteingabe = true;
};
struct FooterSettings {
  bool mithilfe = false;
};
inline constexpr InputLineSettings kInputLine{};
inline constexpr FooterSettings kFooter{};

std::span<const Element> elements();
// The design of one element; nullptr when there is none of that name and index.
const Element* find(std::string_view name, int index = kNoIndex);

}  // namespace orlenta::design
