/*
 * Builds the table of the screen's elements at compile time and answers every query from it. The
 * position arrays feed the loops that fill the table, with make and key supplying the values that
 * repeat. Callers take the whole table through elements() or one entry through find(), and
 * className() turns an entry's kind into text. The table is constant and lives as long as the
 * program, so the spans and pointers handed out stay valid.
 */
#include "control/layout/design_layout.h"

#include <array>

namespace orlenta::design {

namespace {

constexpr Font kLucida(float size) {
  return Font{"Lucida Sans Unicode", size, true};
}
constexpr Font kKeyFont{"MS Sans Serif", 8.25f, false};

// The columns are 2415 twips apart; an element 2250 wide leaves a gap of 165. Each vertical line
// from the second on stands 90 left of its column, so the two arrays must change together.
constexpr std::array<float, 5> kColumnLeft = {7110, 9525, 11940, 14355, 16770};
constexpr std::array<std::string_view, 5> kHeadings = {"1", "2", "3", "4", "E"};
constexpr std::array<float, 5> kRowLabelTop = {3090, 3795, 4500, 5205, 5910};
constexpr std::array<std::string_view, 5> kRowLabels = {"@Brevane.1", "@Brevane.2", "@Brevane.3",
                                                        "@Brevane.4", "@Orlenta.1"};
// The first two lines, 30 twips apart, form a double rule; the others follow at the row distance
// of 705. kVerticalX begins with such a pair too.
constexpr std::array<float, 6> kHorizontalY = {2940, 2970, 3675, 4380, 5085, 5790};
constexpr std::array<float, 6> kVerticalX = {6990, 7020, 9435, 11850, 14265, 16680};

constexpr Element make(std::string_view name, int index, Kind kind, float left, float top,
                       float width, float height, std::string_view text = "", Font font = {},
                       int alignment = kLeft, int32_t back = kNoColour, bool border = false,
                       bool visible = true) {
  return Element{name, index, kind,      left, top,    width,  height,
                 text, font,  alignment, back, border, visible};
}

// i counts from 1. A value outside 1 to 5 does not compile, because the table is a constant
// expression.
constexpr Element key(std::string_view name, int i, float top) {
  return make(name, i, Kind::RuntimeKey, kColumnLeft[i - 1], top, 2250, 570, "", kKeyFont);
}

constexpr auto kElements = [] {
  // The size must equal the number of entries below. One entry too many does not compile, but one
  // too few leaves a nameless default element at the end, which elements() would hand out.
  std::array<Element, 57> e{};
  size_t n = 0;
  e[n++] = make("Header", kNoIndex, Kind::Header, 0, 0, kDesignWidth, 1560);
  e[n++] = make("Überschrift", kNoIndex, Kind::RuntimeText, 0, 1560, kDesignWidth, 675,
                "@Orlenta.0", kLucida(26.25f), kCentred);
  e[n++] = make("BeschImage", kNoIndex, Kind::Image, 2835, 2355, 1800, 480);
  for (int i = 1; i <= 5; ++i)
    e[n++] = make("Kopf", i, Kind::Label, kColumnLeft[i - 1], 2445, 2250, 480, kHeadings[i - 1],
                  kLucida(18), kCentred);
  for (int i = 1; i <= 5; ++i) e[n++] = key("Tastatur", i, 3045);
  for (int i = 1; i <= 5; ++i) e[n++] = key("SchlüsselSchalter1", i, 3750);
  for (int i = 1; i <= 5; ++i) e[n++] = key("SchlüsselSchalter2", i, 4455);
  for (int i = 1; i <= 5; ++i) e[n++] = key("SchlüsselSchalter3", i, 5160);
  for (int i = 1; i <= 5; ++i)
    e[n++] = make("PasswortAusgabe", i, Kind::Label, kColumnLeft[i - 1], 5910, 2250, 480,
                  "##########", kLucida(15.75f), kCentred, 0xC0C0C0, true);
  for (int i = 1; i <= 5; ++i)
    e[n++] = make("Beschriftung", i, Kind::RuntimeText, 165, kRowLabelTop[i - 1], 6750, 480,
                  kRowLabels[i - 1], kLucida(18), kLeft);
  // Lines count from 0, unlike the columns and rows. The last two numbers are the end point, so a
  // horizontal line repeats its Y.
  for (int i = 0; i <= 5; ++i)
    e[n++] = make("HoLinie", i, Kind::Line, 165, kHorizontalY[i], 19020, kHorizontalY[i]);
  for (int i = 0; i <= 5; ++i)
    e[n++] = make("VeLinie", i, Kind::Line, kVerticalX[i], 2445, kVerticalX[i], 6390);
  e[n++] = make("EingabeZeile", kNoIndex, Kind::InputLine, 7680, 6570, 10800, 1575);
  e[n++] = make("Fußzeile", kNoIndex, Kind::Footer, 0, 13740, kDesignWidth, 1620);
  e[n++] = make("Cursor", 0, Kind::RuntimeKey, 1275, 0, 135, 180, "", kKeyFont);
  e[n++] = make("Cursor", 1, Kind::RuntimeKey, 1470, 0, 210, 210, "", kKeyFont);
  e[n++] = make("PseudoTaste", kNoIndex, Kind::RuntimeKey, 750, 0, 240, 285, "", kKeyFont);
  e[n++] = make("Pseudo", kNoIndex, Kind::VarInput, 0, 0, 360, 330);
  e[n++] = make("VWLanguage", kNoIndex, Kind::LanguageSelector, 0, 0, 0, 0, "", {}, kLeft,
                kNoColour, false, false);
  return e;
}();

}  // namespace

std::string_view className(Kind kind) {
  switch (kind) {
    case Kind::Line:
      return "Line";
    case Kind::Label:
      return "Label";
    case Kind::Image:
      return "Image";
    case Kind::InputLine:
      return "EingabeZeile";
    case Kind::Header:
      return "Header";
    case Kind::VarInput:
      return "VWSVarIn";
    case Kind::Footer:
      return "Fußzeile";
    case Kind::RuntimeText:
      return "VWSIndex";
    case Kind::RuntimeKey:
      return "VWSKey";
    case Kind::LanguageSelector:
      return "VWSLangSelect";
  }
  // Reached only by a value that is none of the enumerators.
  return "";
}

std::span<const Element> elements() {
  return kElements;
}

// Both name and index must match: find("Cursor") gives nullptr, because the two cursors have the
// indices 0 and 1.
const Element* find(std::string_view name, int index) {
  for (const Element& e : kElements)
    if (e.name == name && e.index == index) return &e;
  return nullptr;
}

}  // namespace orlenta::design
