/*
 * Tests the two modes of the footer: after a change keys 10 and 11 serve as OK and ESC, otherwise
 * they carry their normal pictures and codes. keyClick and pressFooterKey call the handlers
 * directly, which allows arguments and states that touching a key would not produce; other tests
 * touch the elements as an operator does. Each test then looks at the footer keys, the pending
 * flags and the recorded reads, writes and reports.
 */
#include <gtest/gtest.h>

#include "editing_screen.h"

namespace orlenta {
namespace {

class FooterKeysTest : public ::testing::Test {
 protected:
  Screen screen;
  InstanceState& s = screen.in.s;

  void keyClick(int16_t index, int16_t kennung) { KeyClick(screen.in, index, kennung); }
  void pressFooterKey(int16_t n) { Fußzeile_TasteClick(screen.in, n); }

  // Holds right after KeyClick. Once a password entry ends with changes still pending, keys 1 to 9
  // may be enabled again while 10 and 11 stay OK and ESC.
  void expectOkEscMode() {
    for (int n = 1; n <= 9; ++n) {
      EXPECT_FALSE(screen.footerKey(n).enabled) << n;
      EXPECT_EQ(screen.footerKey(n).colour, kLightGrey) << n;
    }
    EXPECT_EQ(screen.footerKey(10).picture, "Standard\\OK.wmf");
    EXPECT_EQ(screen.footerKey(11).picture, "Standard\\ESC.wmf");
    for (int n : {10, 11}) {
      EXPECT_EQ(screen.footerKey(n).code, 10000) << n;
      EXPECT_TRUE(screen.footerKey(n).enabled) << n;
      EXPECT_EQ(screen.footerKey(n).colour, kLightGrey) << n;
    }
  }

  // The expected values come from Screen: colour 0x101 is its 0x100 + 1, F10.gif its picture for
  // key 10, and 1280 its resolution text.
  void expectNormalMode() {
    EXPECT_TRUE(screen.footerKey(1).enabled);
    EXPECT_EQ(screen.footerKey(1).colour, 0x101);
    EXPECT_EQ(screen.footerKey(10).picture, "F10.gif");
    EXPECT_EQ(screen.footerKey(10).code, 1310);
    EXPECT_EQ(screen.footerKey(11).picture, "Standard\\F_Exit_1280.gif");
    EXPECT_EQ(screen.footerKey(11).code, 1311);
    EXPECT_TRUE(screen.footerKey(10).enabled);
    EXPECT_TRUE(screen.footerKey(11).enabled);
  }
};

TEST_F(FooterKeysTest, KeyClickWithAnyArgumentsTurnsTenAndElevenIntoOkAndEsc) {
  // The pairs run from ordinary values to the limits of int16_t, because the outcome must not
  // depend on them. Each pair gets a fresh Screen, so every click starts with nothing pending.
  const int16_t arguments[][2] = {{1, 1}, {5, 4}, {0, 0}, {-32768, 32767}};
  for (const auto& args : arguments) {
    SCOPED_TRACE(std::to_string(args[0]) + ", " + std::to_string(args[1]));
    Screen fresh;
    int16_t index = args[0], kennung = args[1];
    KeyClick(fresh.in, index, kennung);
    EXPECT_EQ(fresh.in.s.Geaendert, kTrue);
    EXPECT_EQ(fresh.in.s.OkEscAktiv, kTrue);
    // The colour of key 1 has to be saved before the key turns grey, or the normal mode could not
    // bring it back.
    EXPECT_EQ(fresh.in.s.TastenFarben(1), 0x101);
    EXPECT_TRUE(fresh.mp.reports().empty());
  }
  keyClick(7, -3);
  expectOkEscMode();
}

TEST_F(FooterKeysTest, AFooterThatRejectsOneKeyCostsOneReport) {
  // Only the code of key 10 fails. The later steps still run, so key 11 gets its code and
  // OkEscAktiv is set, and the failure costs a single report.
  screen.mp.faults.failNext("footer.code", "10");
  keyClick(1, 1);
  EXPECT_EQ(screen.reportTexts(), std::vector<std::string>{reportFor("KeyClick")});
  EXPECT_EQ(screen.footerKey(11).code, 10000);
  EXPECT_EQ(s.OkEscAktiv, kTrue);
  EXPECT_TRUE(screen.footerKey(11).enabled);
}

TEST_F(FooterKeysTest, OkWithNothingPendingWritesNothing) {
  // Geaendert is still kFalse, so OK only ends the OK and ESC mode and saves nothing.
  s.OkEscAktiv = kTrue;  // as after a reading by the container while changes were pending
  pressFooterKey(10);
  EXPECT_EQ(s.OkEscAktiv, kFalse);
  EXPECT_TRUE(screen.mp.variables->writes.empty());
  EXPECT_EQ(screen.mp.files.writes, 0);
}

TEST_F(FooterKeysTest, EscWhileOkEscIsNotActiveDoesNothing) {
  // Geaendert is set by hand without OkEscAktiv. The unsaved password must survive, which it would
  // not if ESC read the variables back.
  s.Geaendert = kTrue;
  s.Passwort(2) = "ungespeichert";
  const std::string before = screen.snapshot();
  pressFooterKey(11);
  EXPECT_EQ(screen.snapshot(), before);
  EXPECT_EQ(screen.reads(), 0u);
}

TEST_F(FooterKeysTest, OtherKeysDoNothing) {
  keyClick(1, 1);
  const std::string before = screen.snapshot();
  // Includes 9 and 12, the neighbours of the two keys that act, and values that belong to no key.
  for (int16_t n : {0, 1, 9, 12, -1}) pressFooterKey(n);
  EXPECT_EQ(screen.snapshot(), before);
}

TEST_F(FooterKeysTest, OkSavesThePendingChangesAndReturnsTheFooterToNormal) {
  screen.key("Tastatur", 2).touch();
  screen.site->footer->touch(10);
  EXPECT_EQ(screen.state(), "Viewing");
  // The whole table is written, not just the change: five levels with a password, Tastatur and
  // three switches each make 25 writes.
  EXPECT_EQ(screen.mp.variables->writes.size(), 25u);
  // Level 2 starts with Tastatur false because 2 is even, so one touch makes it true.
  EXPECT_EQ(screen.mp.variables->values[vars::tastatur(2)], Variant::boolean(true));
  EXPECT_EQ(screen.mp.files.writes, 1);
  expectNormalMode();
}

TEST_F(FooterKeysTest, EscAfterTogglingFlagsAndChangingAPasswordBringsBackAllFiveLevels) {
  screen.key("Tastatur", 1).touch();
  screen.key("SchlüsselSchalter3", 3).touch();
  screen.passwordLabel(2).touch();
  // Typing appends to the starting text, so "pw2" becomes "pw2neu".
  screen.type("neu");
  screen.enter();
  ASSERT_EQ(s.Passwort(2), "pw2neu");
  ASSERT_EQ(screen.state(), "Pending");
  // A level above the operator's own, changed by the container through the table.
  s.TastaturFreigabe(5) = kFalse;

  screen.site->footer->touch(11);

  EXPECT_EQ(screen.state(), "Viewing");
  // The expected values repeat the formulas Screen seeds the variables with, for the levels above
  // the operator's own as well.
  for (int i = 1; i <= 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(s.Passwort(i), "pw" + std::to_string(i));
    EXPECT_EQ(s.TastaturFreigabe(i), boolean16(i % 2 == 1));
    EXPECT_EQ(s.Schluessel1Freigabe(i), boolean16(i == 1));
    EXPECT_EQ(s.Schluessel3Freigabe(i), boolean16(i == 3));
  }
  EXPECT_EQ(screen.key("Tastatur", 1).picture, "/panel/Bilder/Key_1280.gif");
  EXPECT_EQ(screen.key("SchlüsselSchalter3", 3).picture, "/panel/Bilder/Schloss_1280.gif");
  EXPECT_TRUE(screen.mp.variables->writes.empty());
  EXPECT_EQ(screen.mp.files.writes, 0);
  EXPECT_EQ(s.OkEscAktiv, kFalse);
  EXPECT_EQ(screen.footerKey(10).picture, "F10.gif");
  EXPECT_EQ(screen.footerKey(11).picture, "Standard\\F_Exit_1280.gif");
  EXPECT_EQ(screen.footerKey(11).code, 1311);
}

// Key 10 is OK while changes are pending, in use on this machine or not: the change can be saved.
TEST_F(FooterKeysTest, AnEntryFinishedUnchangedWhilePendingKeepsOkOperable) {
  // Belegt is varied because the normal mode may depend on it, whereas OK must not. Each round
  // uses its own Screen in place of the fixture's.
  for (int16_t belegt : {kTrue, kFalse}) {
    SCOPED_TRACE(belegt);
    Screen screen;
    screen.in.s.FussTasten(10).Belegt = belegt;
    screen.key("Tastatur", 1).touch();
    screen.passwordLabel(1).touch();
    screen.enter();
    EXPECT_EQ(screen.state(), "Pending");
    EXPECT_TRUE(screen.footerKey(10).enabled);
    EXPECT_TRUE(screen.footerKey(11).enabled);
    EXPECT_EQ(screen.footerKey(10).picture, "Standard\\OK.wmf");
    EXPECT_EQ(screen.footerKey(11).picture, "Standard\\ESC.wmf");
    // The end of the entry enables the footer as a whole, so key 1 is operable again although the
    // change is still pending.
    EXPECT_TRUE(screen.footerKey(1).enabled);
  }
}

}  // namespace
}  // namespace orlenta
