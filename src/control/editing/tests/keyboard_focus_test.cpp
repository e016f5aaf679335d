/*
 * Checks which keys get from the focus key or the cursor keys to the input line, under which code,
 * and that the focus returns to PseudoTaste afterwards. Key events are raised on the simulated
 * elements or a handler is called directly; the codes that arrive are read from the input line's
 * key list, and the focus requests are counted by the site.
 */
#include <gtest/gtest.h>

#include "editing_screen.h"

namespace orlenta {
namespace {

constexpr int16_t kNone = -1;

// One row: the code raised on the focus key and the code expected at the input line.
struct KeyRow {
  int16_t key;
  int16_t passed;  // kNone: nothing reaches the input line
};

// Boundary rows of both tables; KeyDown has no shift-dependent codes.
const KeyRow kKeyDownRows[] = {{35, 2014},  {36, 2011}, {46, 2013},
                               {37, kNone}, {0, kNone}, {13, kNone}};
// Codes 8, 13 and 27 arrive raised by 1000, and 38 arrives as 254. The others from 1 to 253 listed
// here pass unchanged. A typed 254 is dropped, so a 254 at the line can only stem from 38.
const KeyRow kKeyPressRows[] = {
    {8, 1008}, {13, 1013}, {27, 1027}, {38, 254},    {1, 1},       {7, 7},
    {9, 9},    {12, 12},   {14, 14},   {26, 26},     {28, 28},     {37, 37},
    {39, 39},  {253, 253}, {0, kNone}, {254, kNone}, {255, kNone}, {-1, kNone},
};

// A dropped key must leave the list empty, not add kNone to it.
std::vector<int16_t> expectedKeys(int16_t passed) {
  return passed == kNone ? std::vector<int16_t>{} : std::vector<int16_t>{passed};
}

class KeyboardTest : public ::testing::Test {
 protected:
  // Only the focus key is bound, so that the codes that end an entry leave the line as it is.
  KeyboardTest() {
    screen.pseudoTaste().onKeyDown(
        [this](int16_t& code, int16_t& shift) { PseudoTaste_KeyDown(screen.in, code, shift); });
    screen.pseudoTaste().onKeyPress(
        [this](int16_t& ascii) { PseudoTaste_KeyPress(screen.in, ascii); });
  }

  // Must stand before input, which refers to an element this Screen owns.
  Screen screen{false};
  memory::MemoryInputLine& input = *screen.site->input;

  // Exactly one focus request per key: a missing one and a doubled one both fail.
  void expectFocusTakenBack(int before) {
    EXPECT_EQ(screen.site->focusCount, before + 1);
    EXPECT_EQ(screen.site->focused, "PseudoTaste");
  }
};

TEST_F(KeyboardTest, KeysReachTheVisibleInputLineByTheirTables) {
  // Shown directly, without opening an entry, so no level is selected and no starting text is set.
  input.setVisible(true);
  for (const KeyRow& row : kKeyDownRows) {
    SCOPED_TRACE("KeyDown " + std::to_string(row.key));
    // Cleared for each row, since the list would otherwise still hold the codes of earlier rows.
    input.keys.clear();
    const int focus = screen.site->focusCount;
    // Shift is given as pressed, and the codes must still match the table.
    screen.pseudoTaste().keyDown(row.key, 1);
    EXPECT_EQ(input.keys, expectedKeys(row.passed));
    expectFocusTakenBack(focus);
  }
  for (const KeyRow& row : kKeyPressRows) {
    SCOPED_TRACE("KeyPress " + std::to_string(row.key));
    input.keys.clear();
    const int focus = screen.site->focusCount;
    screen.pseudoTaste().keyPress(row.key);
    EXPECT_EQ(input.keys, expectedKeys(row.passed));
    expectFocusTakenBack(focus);
  }
  EXPECT_TRUE(screen.mp.reports().empty());
}

TEST_F(KeyboardTest, KeysTypedWhileTheInputLineIsHiddenAreDropped) {
  const int focus = screen.site->focusCount;
  screen.pseudoTaste().keyPress('a');
  screen.pseudoTaste().keyPress(13);
  screen.pseudoTaste().keyDown(46, 0);
  EXPECT_TRUE(input.keys.empty());
  // All three keys are dropped, yet each one brings the focus back. With the line visible, key 46
  // would have arrived as 2013.
  EXPECT_EQ(screen.site->focusCount, focus + 3);
  EXPECT_EQ(screen.site->focused, "PseudoTaste");
}

TEST_F(KeyboardTest, AFailedLookAtTheInputLinePassesTheKeyAllTheSame) {
  // When the visibility cannot be read the key counts as deliverable: losing a character would be
  // worse than passing one to a hidden line. The failure costs one report.
  screen.mp.faults.failNext("input.visible.get");
  const int focus = screen.site->focusCount;
  screen.pseudoTaste().keyPress('a');
  EXPECT_EQ(input.keys, std::vector<int16_t>{'a'});
  EXPECT_EQ(screen.reportTexts(), std::vector<std::string>{reportFor("PseudoTaste_KeyPress")});
  expectFocusTakenBack(focus);
}

TEST(CursorTest, CursorKeysPassTheirCodesWhetherTheInputLineIsShownOrNot) {
  // Unlike typed keys, cursor keys are passed on without regard to visibility.
  for (bool visible : {false, true}) {
    SCOPED_TRACE(visible);
    Screen screen;
    screen.site->input->setVisible(visible);
    const struct {
      int16_t index;
      std::vector<int16_t> keys;
    } rows[] = {{0, {2020}}, {1, {2022}}, {2, {}}, {-1, {}}};
    for (const auto& row : rows) {
      screen.site->input->keys.clear();
      const int focus = screen.site->focusCount;
      int16_t index = row.index;
      Cursor_Click(screen.in, index);
      EXPECT_EQ(screen.site->input->keys, row.keys) << row.index;
      EXPECT_EQ(screen.site->focusCount, focus + 1);
    }
  }
}

TEST(FocusTest, LosingTheFocusAndTouchesGiveItBackToTheFocusKey) {
  Screen screen;
  screen.pseudoTaste().loseFocus();
  EXPECT_EQ(screen.site->focused, "PseudoTaste");
  const int focus = screen.site->focusCount;
  // Called directly, because the Screen binds no element to this handler.
  UserControl_Click(screen.in);
  screen.site->input->setVisible(true);
  screen.site->input->touch();  // EingabeZeile_Click
  // One request for the touch on the control and one for the touch on the input line.
  EXPECT_EQ(screen.site->focusCount, focus + 2);
  EXPECT_EQ(screen.site->focused, "PseudoTaste");
}

TEST(FocusTest, AFocusKeyThatRefusesIsReportedUnderTheHandlersName) {
  Screen screen;
  // The focus request itself fails, and the report must carry the name of the handler that made
  // it, not that of a helper.
  screen.mp.faults.failNext("call", "PseudoTaste.SetFocus");
  UserControl_Click(screen.in);
  EXPECT_EQ(screen.reportTexts(), std::vector<std::string>{reportFor("UserControl_Click")});
}

}  // namespace
}  // namespace orlenta
