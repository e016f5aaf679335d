/*
 * Feeds key codes to a line of ten characters and compares the text, the cursor and the callbacks
 * raised. A Recorder counts changes and collects the texts of ended entries, so a test also sees
 * when nothing was reported.
 */
#include "model/input_line_model.h"

#include <gtest/gtest.h>

#include <vector>

namespace orlenta::runtime {
namespace {

// The callbacks hold `this`, so a Recorder has to stay where it was built.
struct Recorder {
  InputLineModel line{10};
  int changes = 0;
  std::vector<std::string> ends;
  Recorder() {
    line.changed = [this] { ++changes; };
    line.ended = [this](std::string& text) { ends.push_back(text); };
  }
  void keys(std::initializer_list<int16_t> codes) {
    for (int16_t c : codes) line.key(c);
  }
};

TEST(InputLineModelTest, TheStartingTextIsNoChange) {
  Recorder r;
  r.line.setStartText("abc");
  EXPECT_EQ(r.changes, 0);
  EXPECT_EQ(r.line.text(), "abc");
  EXPECT_EQ(r.line.cursor(), 3u);
}

// For example, "ab" with 2020, 'x', 2022, 'y': the cursor goes from 2 to 1, x gives "axb" with the
// cursor at 2, 2022 moves it to 3 and y gives "axby". Two changes count, as cursor moves raise
// none.
TEST(InputLineModelTest, KeyCodesEditTheLine) {
  struct Row {
    const char* start;
    std::vector<int16_t> codes;
    const char* text;
    int changes;
  } rows[] = {
      {"", {'a', 'b'}, "ab", 2},
      {"ab", {1008}, "a", 1},
      {"", {1008}, "", 0},
      {"ab", {2011, 2013}, "b", 1},
      {"ab", {2013}, "ab", 0},
      {"ab", {2011, 'x', 2014, 'y'}, "xaby", 2},
      {"ab", {2020, 'x', 2022, 'y'}, "axby", 2},
      {"", {254, 38}, "&&", 2},
      {"0123456789", {'x'}, "0123456789", 0},
      {"", {0, 255, 3000, -1}, "", 0},
  };
  for (const Row& row : rows) {
    Recorder r;
    r.line.setStartText(row.start);
    for (int16_t c : row.codes) r.line.key(c);
    EXPECT_EQ(r.line.text(), row.text) << row.start;
    EXPECT_EQ(r.changes, row.changes) << row.start;
  }
}

// Only what the code page prints enters the line: never a line break or another control code.
TEST(InputLineModelTest, TakesPrintableCharactersOfTheCodePageOnly) {
  Recorder r;
  for (int16_t code = 1; code <= 31; ++code) r.line.key(code);
  r.keys({127, 0x81, 0x8D, 0x8F, 0x90, 0x9D});
  EXPECT_EQ(r.line.text(), "");
  EXPECT_EQ(r.changes, 0);
  // 0x80 passes, unlike 0x81, because the code page has € there.
  r.keys({' ', '~', 0x80, 0xA0, 0xE4, 0xFD});
  EXPECT_EQ(r.line.text(), " ~\x80\xA0\xE4\xFD");
}

TEST(InputLineModelTest, EnterEndsWithTheTextAndEscapeWithTheStartingText) {
  Recorder r;
  r.line.setStartText("old");
  // Enter leaves the line open: '2' makes it "old12", yet Escape still hands over "old".
  r.keys({'1', 1013, '2', 1027});
  EXPECT_EQ(r.ends, (std::vector<std::string>{"old1", "old"}));
}

}  // namespace
}  // namespace orlenta::runtime
