/*
 * Tests password entry and the enabling toggles as a state machine. One test runs a table of rows:
 * reach brings a fresh Screen to the starting state, makeCondition adjusts it, deliver raises the
 * event, and effect and state() judge the result. A second test takes the pairs of state and event
 * that the table leaves out and expects an unchanged snapshot. The remaining tests cover the text
 * taken, failing steps, levels beyond the operator's right, and OK or ESC pressed while the input
 * line is open.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "editing_screen.h"

namespace orlenta {
namespace {

// The events of the editing state table, delivered as the panel delivers them: a disabled
// element raises nothing, keys reach a hidden input line not at all.
enum class Event { PasswortAusgabe, Aenderung, Ende, Toggle, Ok, Esc };

const char* nameOf(Event e) {
  switch (e) {
    case Event::PasswortAusgabe:
      return "password field touched";
    case Event::Aenderung:
      return "input line reports a change";
    case Event::Ende:
      return "input line reports the end";
    case Event::Toggle:
      return "enabling toggle touched";
    case Event::Ok:
      return "footer key 10";
    case Event::Esc:
      return "footer key 11";
  }
  return "";
}

// The password field and the switch are both those of level 2, and a change is the letter x typed
// after the starting text. An entry with one change therefore ends as "pw2x".
void deliver(Screen& screen, Event e) {
  switch (e) {
    case Event::PasswortAusgabe:
      return screen.passwordLabel(2).touch();
    case Event::Aenderung:
      return screen.type("x");
    case Event::Ende:
      return screen.enter();
    case Event::Toggle:
      return screen.key("SchlüsselSchalter1", 2).touch();
    case Event::Ok:
      return screen.site->footer->touch(10);
    case Event::Esc:
      return screen.site->footer->touch(11);
  }
}

// The starting states; "Entering*" has seen a change.
enum class From { Viewing, Entering, EnteringChanged, Pending };

// Apart from "Entering*" these names must equal the texts of Screen::state(), because reach
// compares the two.
const char* nameOf(From f) {
  switch (f) {
    case From::Viewing:
      return "Viewing";
    case From::Entering:
      return "Entering";
    case From::EnteringChanged:
      return "Entering*";
    case From::Pending:
      return "Pending";
  }
  return "";
}

// Pending is reached through Tastatur of level 1, which leaves the password and switches of level
// 2 as seeded for the event that follows.
void reach(Screen& screen, From f) {
  if (f == From::Pending) screen.key("Tastatur", 1).touch();
  if (f == From::Entering || f == From::EnteringChanged) screen.passwordLabel(2).touch();
  if (f == From::EnteringChanged) screen.type("x");
  // state() does not tell the two entering states apart, so EnteringChanged is expected as
  // "Entering". A failing ASSERT here leaves only this function; the calling test goes on.
  ASSERT_EQ(screen.state(), f == From::EnteringChanged ? "Entering" : nameOf(f));
}

using Check = std::function<void(Screen&, const std::string& before)>;

// Covers columns 1 to 3, the operator's own level. Columns 4 and 5 stay disabled throughout and
// would fail a check for enabled.
void expectColumnsEnabled(Screen& screen, bool enabled) {
  for (int i = 1; i <= 3; ++i) {
    for (const char* name : Screen::kToggleArrays)
      EXPECT_EQ(screen.key(name, i).enabled(), enabled);
    EXPECT_EQ(screen.passwordLabel(i).enabled(), enabled) << i;
  }
}

// The message is removed before the comparison because the snapshot counts messages; with it left
// in, the two could not be equal.
const Check kOnlyTheMessage = [](Screen& screen, const std::string& before) {
  EXPECT_EQ(screen.mp.messages.shown, std::vector<std::string>{"Editing is not permitted"});
  screen.mp.messages.shown.clear();
  EXPECT_EQ(screen.snapshot(), before);
};

// All eleven footer keys are off at this point, 10 and 11 included. They become operable only when
// the first change is signalled.
const Check kSelected = [](Screen& screen, const std::string&) {
  EXPECT_EQ(screen.in.s.GewaehlteStufe, 2);
  EXPECT_EQ(screen.site->input->model.text(), screen.in.s.Passwort(2));
  expectColumnsEnabled(screen, false);
  for (int n = 1; n <= 11; ++n) EXPECT_FALSE(screen.footerKey(n).enabled) << n;
};

// The first change makes OK and ESC operable while the line is still open, so a save or a
// read-back can happen in the middle of an entry.
const Check kSignalled = [](Screen& screen, const std::string&) {
  EXPECT_EQ(screen.in.s.Geaendert, kTrue);
  EXPECT_EQ(screen.in.s.OkEscAktiv, kTrue);
  for (int n = 1; n <= 9; ++n) EXPECT_FALSE(screen.footerKey(n).enabled) << n;
  EXPECT_TRUE(screen.footerKey(10).enabled);
  EXPECT_EQ(screen.footerKey(10).picture, "Standard\\OK.wmf");
  EXPECT_EQ(screen.footerKey(11).picture, "Standard\\ESC.wmf");
};

// The end of an entry only fills the table. The empty list of writes shows that saving waits for
// OK.
Check finished(const char* password) {
  return [password](Screen& screen, const std::string&) {
    EXPECT_EQ(screen.in.s.Passwort(2), password);
    expectColumnsEnabled(screen, true);
    EXPECT_TRUE(screen.footerKey(1).enabled);
    EXPECT_TRUE(screen.footerKey(11).enabled);
    EXPECT_TRUE(screen.mp.variables->writes.empty());
  };
}

// Switch 1 starts true only for level 1, so the touch turns it from false to true for level 2 and
// the picture follows.
const Check kToggled = [](Screen& screen, const std::string&) {
  EXPECT_EQ(screen.in.s.Schluessel1Freigabe(2), kTrue);
  EXPECT_EQ(screen.key("SchlüsselSchalter1", 2).picture, "/panel/Bilder/Schloss_1280.gif");
};

// OK in the middle of an entry saves the table, not the text still in the input line.
Check saved(bool inputStaysOpen) {
  return [inputStaysOpen](Screen& screen, const std::string&) {
    // Five levels with five values each: OK writes the complete table.
    EXPECT_EQ(screen.mp.variables->writes.size(), 25u);
    EXPECT_EQ(screen.mp.variables->values[vars::passwort(2)], Variant("pw2"));
    EXPECT_EQ(screen.mp.files.writes, 1);
    EXPECT_EQ(screen.in.s.OkEscAktiv, kFalse);
    EXPECT_EQ(screen.site->input->shown(), inputStaysOpen);
    // The columns come back only when the entry ends, so a save in the middle must leave them
    // disabled.
    if (inputStaysOpen) expectColumnsEnabled(screen, false);
  };
}

Check readBack(bool inputStaysOpen) {
  return [inputStaysOpen](Screen& screen, const std::string&) {
    // ESC reads all 25 values again, five for each of the five levels.
    EXPECT_EQ(screen.reads(), 25u);
    // Reaching Pending switched Tastatur of level 1 off, and the seeded value is true, so kTrue
    // shows that the toggle was undone.
    EXPECT_EQ(screen.in.s.TastaturFreigabe(1), kTrue);
    EXPECT_EQ(screen.in.s.OkEscAktiv, kFalse);
    EXPECT_TRUE(screen.mp.variables->writes.empty());
    if (inputStaysOpen) {
      // Reading back restores the table but not the open line, which keeps the typed text. Ending
      // the entry afterwards can therefore still bring a change.
      EXPECT_EQ(screen.site->input->model.text(), "pw2x");
    }
  };
}

// The file count is not cleared before the event, so 0 also means that reaching the state wrote no
// file.
const Check kNothingReadOrWritten = [](Screen& screen, const std::string&) {
  EXPECT_EQ(screen.in.s.OkEscAktiv, kFalse);
  EXPECT_EQ(screen.reads(), 0u);
  EXPECT_TRUE(screen.mp.variables->writes.empty());
  EXPECT_EQ(screen.mp.files.writes, 0);
};

// `condition` serves only the failure trace; makeCondition does the actual work. `to` is compared
// with Screen::state() and has to be one of its texts.
struct Row {
  From from;
  Event event;
  const char* condition;
  std::function<void(Screen&)> makeCondition;
  Check effect;
  const char* to;
};

const auto kNone = [](Screen&) {};
// Applied only after reach, which needs editing permitted to get to Pending.
const auto kNotPermitted = [](Screen& screen) { screen.in.s.BearbeitungErlaubt = kFalse; };
const auto kOkEscActive = [](Screen& screen) { screen.in.s.OkEscAktiv = kTrue; };

// A state may appear several times with the same event, told apart by the condition. OK and ESC
// from Entering* lead back to "Entering" because the line stays open although nothing is pending
// any more.
const Row kStateTable[] = {
    {From::Viewing, Event::PasswortAusgabe, "not permitted", kNotPermitted, kOnlyTheMessage,
     "Viewing"},
    {From::Pending, Event::PasswortAusgabe, "not permitted", kNotPermitted, kOnlyTheMessage,
     "Pending"},
    {From::Viewing, Event::PasswortAusgabe, "permitted", kNone, kSelected, "Entering"},
    {From::Pending, Event::PasswortAusgabe, "permitted", kNone, kSelected, "Entering"},
    {From::Entering, Event::Aenderung, "", kNone, kSignalled, "Entering"},
    {From::Entering, Event::Ende, "Geaendert False", kNone, finished("pw2"), "Viewing"},
    {From::EnteringChanged, Event::Ende, "Geaendert True", kNone, finished("pw2x"), "Pending"},
    {From::Viewing, Event::Toggle, "permitted", kNone, kToggled, "Pending"},
    {From::Pending, Event::Toggle, "permitted", kNone, kToggled, "Pending"},
    {From::Viewing, Event::Toggle, "not permitted", kNotPermitted, kOnlyTheMessage, "Viewing"},
    {From::Pending, Event::Toggle, "not permitted", kNotPermitted, kOnlyTheMessage, "Pending"},
    {From::Pending, Event::Ok, "", kNone, saved(false), "Viewing"},
    {From::Pending, Event::Esc, "OkEscAktiv True", kNone, readBack(false), "Viewing"},
    {From::EnteringChanged, Event::Ok, "Geaendert True", kNone, saved(true), "Entering"},
    {From::EnteringChanged, Event::Esc, "OkEscAktiv True", kNone, readBack(true), "Entering"},
    {From::Viewing, Event::Ok, "", kNone, kNothingReadOrWritten, "Viewing"},
    {From::Viewing, Event::Esc, "", kNone, kNothingReadOrWritten, "Viewing"},
    {From::Viewing, Event::Ok, "OkEscAktiv True", kOkEscActive, kNothingReadOrWritten, "Viewing"},
    {From::Viewing, Event::Esc, "OkEscAktiv True", kOkEscActive, kNothingReadOrWritten, "Viewing"},
};

TEST(EditingStateTest, EveryRowOfTheStateTable) {
  for (const Row& row : kStateTable) {
    SCOPED_TRACE(std::string(nameOf(row.from)) + " / " + nameOf(row.event) + " / " + row.condition);
    Screen screen;
    reach(screen, row.from);
    row.makeCondition(screen);
    // Reaching the state may already have caused calls and writes. Clearing them lets the effects
    // expect exact numbers such as 25 reads.
    screen.mp.faults.clearCalls();
    screen.mp.variables->writes.clear();
    // Taken after the condition is set, so that the condition itself does not count as a
    // difference.
    const std::string before = screen.snapshot();

    deliver(screen, row.event);

    row.effect(screen, before);
    EXPECT_EQ(screen.state(), row.to);
    EXPECT_TRUE(screen.mp.reports().empty());
  }
}

TEST(EditingStateTest, PairsTheTableDoesNotAllowLeaveEverythingUnchanged) {
  // The set is derived from the table, so a new row there leaves this test by itself. A row for
  // either entering state admits its event for both: a change, listed for Entering only, is also
  // allowed from Entering*.
  std::set<std::pair<From, Event>> allowed;
  for (const Row& row : kStateTable) {
    const bool entering = row.from == From::Entering || row.from == From::EnteringChanged;
    for (From f : {From::Entering, From::EnteringChanged})
      if (entering) allowed.insert({f, row.event});
    if (!entering) allowed.insert({row.from, row.event});
  }
  // Before the first change the footer is disabled: OK and ESC cannot be pressed.
  allowed.erase({From::Entering, Event::Ok});
  allowed.erase({From::Entering, Event::Esc});
  // With the table as it stands ten pairs remain: two each from Viewing, Entering* and Pending,
  // and four from Entering, where OK and ESC were taken out again.
  int pairs = 0;
  for (From from : {From::Viewing, From::Entering, From::EnteringChanged, From::Pending}) {
    for (Event event : {Event::PasswortAusgabe, Event::Aenderung, Event::Ende, Event::Toggle,
                        Event::Ok, Event::Esc}) {
      if (allowed.count({from, event}) != 0) continue;
      SCOPED_TRACE(std::string(nameOf(from)) + " / " + nameOf(event));
      ++pairs;
      Screen screen;
      reach(screen, from);
      const std::string before = screen.snapshot();
      deliver(screen, event);
      EXPECT_EQ(screen.snapshot(), before);
    }
  }
  // Guards against a table so complete that the loop would test nothing and still pass.
  EXPECT_GT(pairs, 0);
}

class PasswordEntryTest : public ::testing::Test {
 protected:
  Screen screen;
  InstanceState& s = screen.in.s;
};

TEST_F(PasswordEntryTest, TheFieldKeepsItsMaskAndTheTextIsTakenAsDelivered) {
  const std::string mask = screen.passwordLabel(2).caption();
  screen.passwordLabel(2).touch();
  EXPECT_EQ(screen.passwordLabel(2).caption(), mask);
  // Handed to the handler directly, so that leading and trailing blanks and the ampersand arrive
  // exactly as written, without the starting text in front.
  std::string text = "  mit & Blanks  ";
  EingabeZeile_Ende(screen.in, text);
  EXPECT_EQ(s.Passwort(2), "  mit & Blanks  ");
  EXPECT_EQ(screen.passwordLabel(2).caption(), mask);
}

TEST_F(PasswordEntryTest, AnEmptyTextGivesAnEmptyPassword) {
  screen.passwordLabel(3).touch();
  // The starting text is "pw3", so three backspaces empty the line. The empty text differs from it
  // and counts as a change.
  for (int i = 0; i < 3; ++i) screen.backspace();
  screen.enter();
  EXPECT_EQ(s.Passwort(3), "");
  EXPECT_EQ(screen.state(), "Pending");
}

// Storing the password fails on the subscript before `changed` is set, so nothing is signalled and
// the state ends as Viewing. The steps after it still enable the columns and the footer and hide
// the line.
TEST_F(PasswordEntryTest, AnEndWithoutASelectedLevelIsReportedAndTheRestStillHappens) {
  std::string text = "x";
  screen.site->input->setVisible(true);
  // Disabled by hand, since no selection has done it; otherwise enabled columns at the end would
  // prove nothing.
  for (int i = 1; i <= 3; ++i) screen.key("Tastatur", i).setEnabled(false);

  EingabeZeile_Ende(screen.in, text);

  ASSERT_EQ(screen.reportTexts(), std::vector<std::string>{reportFor("EingabeZeile_Ende")});
  EXPECT_EQ(screen.mp.reports()[0].number, err::kSubscript);
  expectColumnsEnabled(screen, true);
  EXPECT_FALSE(screen.site->input->shown());
  EXPECT_TRUE(screen.footerKey(11).enabled);
  EXPECT_EQ(screen.state(), "Viewing");
}

TEST_F(PasswordEntryTest, ALanguageTextThatCannotBeFetchedIsReportedAndNoBoxShown) {
  s.BearbeitungErlaubt = kFalse;
  // The text needed for the refusal cannot be fetched, so the box is not shown at all. The report
  // carries the click handler's name because its Procedure is passed on to tellEditingRefused.
  screen.mp.faults.failNext("text", "Standard.15000");
  screen.passwordLabel(1).touch();
  EXPECT_EQ(screen.reportTexts(), std::vector<std::string>{reportFor("PasswortAusgabe_Click")});
  EXPECT_TRUE(screen.mp.messages.shown.empty());
  EXPECT_FALSE(screen.site->input->shown());
}

TEST_F(PasswordEntryTest, ColumnsBeyondTheFifthAreReportedAndTheFiveHandled) {
  s.AktuelleStufe = 7;
  int16_t level = 5;
  // Called directly because Screen leaves the field of level 5 disabled, and touching a disabled
  // element raises nothing.
  PasswortAusgabe_Click(screen.in, level);
  EXPECT_EQ(screen.mp.reports().size(), 1u);  // the missing columns 6 and 7, reported once
  for (const memory::Report& r : screen.mp.reports()) EXPECT_EQ(r.number, err::kSubscript);
  for (int i = 1; i <= 5; ++i) EXPECT_FALSE(screen.passwordLabel(i).enabled()) << i;
  EXPECT_EQ(s.GewaehlteStufe, 5);
  EXPECT_TRUE(screen.site->input->shown());
}

// An operator at level 3 must not reach levels 4 and 5, nor levels that do not exist, even
// when a host delivers the event of a disabled element.
TEST(AccessRightTest, LevelsOutsideTheOperatorsOwnAreRefused) {
  // The level is checked before the permission, so the outcome is the same in both cases: not even
  // the message that editing is not permitted appears.
  for (int16_t permitted : {kTrue, kFalse}) {
    for (int16_t level : {4, 5, 0, 6, -1, 32767}) {
      SCOPED_TRACE("permitted " + std::to_string(permitted) + " level " + std::to_string(level));
      Screen screen;
      screen.in.s.BearbeitungErlaubt = permitted;
      const std::string before = screen.snapshot();
      for (auto handler : {PasswortAusgabe_Click, Tastatur_Click, SchlüsselSchalter1_Click,
                           SchlüsselSchalter2_Click, SchlüsselSchalter3_Click}) {
        int16_t index = level;
        handler(screen.in, index);
      }
      // Only levels 1 to 5 have elements whose click can be raised. raiseClick delivers the event
      // although the element is disabled, which touch would not do.
      if (level <= 5 && level >= 1) {
        screen.passwordLabel(level).raiseClick();
        for (const char* name : Screen::kToggleArrays) screen.key(name, level).raiseClick();
      }
      EXPECT_EQ(screen.snapshot(), before);
      EXPECT_EQ(screen.reads(), 0u);
    }
  }
}

TEST(AccessRightTest, AboveTheFifthLevelOnlyTheFiveExist) {
  Screen screen;
  screen.in.s.AktuelleStufe = 9;
  // Level 6 lies within the operator's right of 9 but has no column, so the click must change
  // nothing.
  int16_t level = 6;
  Tastatur_Click(screen.in, level);
  EXPECT_EQ(screen.state(), "Viewing");
  level = 5;
  Tastatur_Click(screen.in, level);
  // Tastatur of level 5 starts true because 5 is odd, so one click turns it off.
  EXPECT_EQ(screen.in.s.TastaturFreigabe(5), kFalse);
  EXPECT_EQ(screen.state(), "Pending");
}

// A level far above the five columns costs one report per loop, not one per missing element.
TEST(AccessRightTest, ALevelFarAboveTheColumnsIsReportedOncePerLoop) {
  Screen screen;
  screen.in.s.AktuelleStufe = 32767;
  screen.passwordLabel(2).touch();
  screen.type("x");
  screen.enter();
  EXPECT_EQ(screen.in.s.Passwort(2), "pw2x");
  // One report comes from disabling the columns at the touch and one from enabling them at the end
  // of the entry. Counting each missing column up to 32767 would give tens of thousands.
  EXPECT_EQ(screen.mp.reports().size(), 2u);
  // Columns 4 and 5 are enabled too, because the operator's level now lies above them.
  for (int i = 1; i <= 5; ++i) EXPECT_TRUE(screen.passwordLabel(i).enabled()) << i;
}

// OK pressed while the line is still open clears the pending change; the text that ends the
// entry afterwards must not be left unsaved behind a footer that offers no OK.
TEST(UnsavedPasswordTest, ANewTextAfterOkInTheMiddleOfAnEntryStaysPending) {
  // OK and ESC both clear Geaendert while the line keeps "pw2neu". At the end the text differs
  // from the starting text "pw2", so the change has to be signalled a second time.
  for (Event key : {Event::Ok, Event::Esc}) {
    SCOPED_TRACE(nameOf(key));
    Screen screen;
    screen.passwordLabel(2).touch();
    screen.type("neu");
    deliver(screen, key);
    ASSERT_EQ(screen.in.s.Geaendert, kFalse);

    screen.enter();

    EXPECT_EQ(screen.in.s.Passwort(2), "pw2neu");
    EXPECT_EQ(screen.state(), "Pending");
    EXPECT_EQ(screen.footerKey(10).picture, "Standard\\OK.wmf");
    EXPECT_TRUE(screen.footerKey(10).enabled);
    EXPECT_TRUE(screen.footerKey(11).enabled);
    EXPECT_TRUE(screen.footerKey(1).enabled);
    // Shows that the OK offered again really saves: the variable and the file both receive the new
    // password.
    screen.site->footer->touch(10);
    EXPECT_EQ(screen.mp.variables->values[vars::passwort(2)], Variant("pw2neu"));
    EXPECT_NE(screen.mp.files.files["/panel/Parameter/Program.ini"].find("Word=pw2neu\r\n"),
              std::string::npos);
  }
}

TEST(UnsavedPasswordTest, TheStartingTextUnchangedAfterOkStaysViewing) {
  Screen screen;
  screen.passwordLabel(2).touch();
  // Typing and deleting signals a change although the text is "pw2" again, which makes key 10
  // operable for the next step.
  screen.type("x");
  screen.backspace();
  screen.site->footer->touch(10);
  // Counted after OK, so that the comparison at the end shows only whether ending the entry wrote
  // anything more.
  const size_t writes = screen.mp.variables->writes.size();

  screen.enter();

  EXPECT_EQ(screen.in.s.Passwort(2), "pw2");
  // The text equals the starting text, so nothing is signalled again and the footer returns to its
  // normal keys.
  EXPECT_EQ(screen.state(), "Viewing");
  EXPECT_EQ(screen.in.s.OkEscAktiv, kFalse);
  EXPECT_EQ(screen.footerKey(10).picture, "F10.gif");
  EXPECT_EQ(screen.mp.variables->writes.size(), writes);
}

}  // namespace
}  // namespace orlenta
