// The keypad's pages and rules: every character the input line takes is reachable and typed
// as itself, whatever the language; the PIN pad types digits only.

#include <gtest/gtest.h>

#include "base/cp1252.h"
#include "base/tests/row_name.h"
#include "model/keypad_model.h"

namespace orlenta::runtime {
namespace {

// What pressing the path to `name` from the model's state sends last.
std::optional<KeypadStroke> typeVia(KeypadModel& m, const std::string& name) {
  std::optional<KeypadStroke> last;
  for (const KeypadKey& k : m.pathTo(name)) last = m.press(k);
  return last;
}

class EveryCharacter : public testing::TestWithParam<const char*> {};

TEST_P(EveryCharacter, IsReachedAndTypedAsItselfThenTheShiftIsReleased) {
  KeypadModel m(KeypadLayout::Full, GetParam());
  int reached = 0;
  for (unsigned code = 0x20; code <= 0xFD; ++code) {
    const char32_t c = cp1252Character(static_cast<unsigned char>(code));
    if (!((c >= 0x20 && c < 0x7F) || c >= 0xA0)) continue;
    const std::string name = cp1252ToUtf8(std::string(1, static_cast<char>(code)));
    const auto stroke = typeVia(m, name);
    ASSERT_TRUE(stroke) << name;
    EXPECT_EQ(stroke->kind, KeypadStroke::Kind::Character) << name;
    EXPECT_EQ(stroke->character, c) << name;
    EXPECT_FALSE(m.shift()) << name;
    ++reached;
  }
  EXPECT_EQ(reached, 216);
  // The input line cannot take these two: no key offers them.
  EXPECT_TRUE(m.pathTo("þ").empty());
  EXPECT_TRUE(m.pathTo("ÿ").empty());
}

INSTANTIATE_TEST_SUITE_P(Languages, EveryCharacter, testing::Values("de", "en", "ar"),
                         table_test::rowName);

TEST(KeypadModel, GermanLettersAndTheEuroStandOnThePageThatOpensAndShiftGivesCapitals) {
  KeypadModel m(KeypadLayout::Full, "de");
  for (const char* own : {"ä", "ö", "ü", "ß", "€", "z", " "})
    EXPECT_EQ(m.pathTo(own).size(), 1u) << own;
  const auto path = m.pathTo("Ä");
  ASSERT_EQ(path.size(), 2u);
  EXPECT_EQ(path[0].kind, KeypadKey::Kind::Shift);
  EXPECT_EQ(typeVia(m, "Ä")->character, U'Ä');
  // A symbol is one page on: Symbols first, and the page stays open for the next one.
  EXPECT_EQ(m.pathTo("!").front().kind, KeypadKey::Kind::Symbols);
  typeVia(m, "!");
  EXPECT_EQ(m.page(), 1u);
  EXPECT_EQ(m.pathTo("?").size(), 1u);
  // From a shifted state an unshifted letter lets the shift go first.
  m.reset();
  m.press(m.pathTo("Shift").front());
  EXPECT_EQ(typeVia(m, "a")->character, U'a');
}

TEST(KeypadModel, EveryPageHasItsFunctionKeysAndTheTextsListEachPage) {
  KeypadModel m(KeypadLayout::Full, "en");
  for (const char* key : {"Enter", "Escape", "Backspace", "Left", "Right", "Shift", "Symbols"}) {
    auto path = m.pathTo(key);
    ASSERT_EQ(path.size(), 1u) << key;
    EXPECT_EQ(m.text(path[0]), key);
  }
  // Every page, and again with shift where that changes it: a space, capitals, the accents.
  const auto texts = m.allTexts();
  for (const char* t : {" ", "q", "Q", "ä", "Ä", "€", "~", "Enter"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;
}

TEST(KeypadModel, TheNumericPadTypesDigitsAndEndsTheEntry) {
  KeypadModel m(KeypadLayout::Numeric, "de");
  EXPECT_EQ(m.pageCount(), 1u);
  EXPECT_EQ(typeVia(m, "7")->character, U'7');
  EXPECT_EQ(typeVia(m, "0")->character, U'0');
  EXPECT_EQ(typeVia(m, "Enter")->kind, KeypadStroke::Kind::Enter);
  EXPECT_EQ(typeVia(m, "Escape")->kind, KeypadStroke::Kind::Escape);
  EXPECT_TRUE(m.pathTo("a").empty());
  EXPECT_TRUE(m.pathTo("Shift").empty());
  EXPECT_EQ(m.allTexts().size(), 15u);
}

TEST(KeypadModel, TheDisplayConfigurationChoosesTheLayout) {
  struct Case {
    const char* config;
    KeypadLayout layout;
  } cases[] = {
      {"", KeypadLayout::Full},
      {"[Keypad]\nLayout=numeric\n", KeypadLayout::Numeric},
      {"[keypad]\r\nlayout = NUMERIC\r\n", KeypadLayout::Numeric},
      {"[Keypad]\nLayout=pin\n", KeypadLayout::Full},
      {"[Other]\nLayout=numeric\n[Keypad]\n", KeypadLayout::Full},
      // Only the first section of a name counts, as the INI file service reads it.
      {"[Keypad]\n[Keypad]\nLayout=numeric\n", KeypadLayout::Full},
  };
  for (const Case& c : cases) EXPECT_EQ(keypadLayoutOf(c.config), c.layout) << c.config;
}

TEST(KeypadModel, TheTitleNamesTheLevel) {
  EXPECT_EQ(keypadTitle(2, std::string("Passwort für Stufe %1")), "Passwort für Stufe 2");
  EXPECT_EQ(keypadTitle(4, "Passwort"), "Passwort");
}

}  // namespace
}  // namespace orlenta::runtime
