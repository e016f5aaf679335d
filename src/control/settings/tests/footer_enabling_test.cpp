#include <gtest/gtest.h>

#include "settings_fixture.h"

namespace orlenta {
namespace {

class FooterTest : public SettingsTest {
 protected:
  FooterTest() {
    for (int n = 1; n <= 11; ++n) {
      footerKey(n).colour = 0x100 + n;
      footerKey(n).enabled = true;
    }
    for (int n : {1, 2, 10}) in.s.FussTasten(n).Belegt = kTrue;
  }
  void freigabe(int16_t value) { FußzeileFreigabe(in, value); }
};

TEST_F(FooterTest, DisableSavesEveryColourAndGreysAllElevenKeys) {
  freigabe(kFalse);
  for (int n = 1; n <= 11; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(in.s.TastenFarben(n), 0x100 + n);
    EXPECT_FALSE(footerKey(n).enabled);
    EXPECT_EQ(footerKey(n).colour, kLightGrey);
  }
}

TEST_F(FooterTest, EnableRestoresColoursAndEnablesOnlyTheKeysInUse) {
  freigabe(kFalse);
  footerKey(11).colour = 0x4242;  // the exit key keeps whatever it has now
  freigabe(1);
  for (int n = 1; n <= 10; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(footerKey(n).colour, 0x100 + n);
    EXPECT_EQ(footerKey(n).enabled, in.s.FussTasten(n).Belegt != 0);
  }
  EXPECT_TRUE(footerKey(11).enabled);
  EXPECT_EQ(footerKey(11).colour, 0x4242);
  EXPECT_TRUE(mp.reports().empty());
}

TEST_F(FooterTest, AKeyNotInUseKeepsItsEnabledState) {
  freigabe(kTrue);
  EXPECT_TRUE(footerKey(5).enabled);           // enabled before, not in use: left as it was
  EXPECT_EQ(footerKey(5).colour, kLightGrey);  // the start-up colour, no disable came first
}

// Key 10 not in use on this machine: while it is OK (changes pending) it must stay operable.
TEST_F(FooterTest, OkStaysEnabledWhilePendingEvenWhereKey10IsNotInUse) {
  in.s.FussTasten(10).Belegt = kFalse;
  freigabe(kFalse);
  freigabe(kTrue);
  EXPECT_FALSE(footerKey(10).enabled) << "no changes pending: key 10 stays as unused";
  in.s.OkEscAktiv = kTrue;
  in.s.Geaendert = kTrue;
  freigabe(kFalse);
  freigabe(kTrue);
  EXPECT_TRUE(footerKey(10).enabled);
  EXPECT_TRUE(footerKey(11).enabled);
  EXPECT_FALSE(footerKey(9).enabled) << "only key 10 is OK";
  // A reading by the container ends the changes and leaves OkEscAktiv: key 10 is unused again.
  in.s.Geaendert = kFalse;
  freigabe(kFalse);
  freigabe(kTrue);
  EXPECT_FALSE(footerKey(10).enabled);
}

TEST_F(FooterTest, ASecondDisableStoresTheGreyOfTheFirst) {
  freigabe(kFalse);
  freigabe(kFalse);
  freigabe(kTrue);
  for (int n = 1; n <= 10; ++n) EXPECT_EQ(footerKey(n).colour, kLightGrey) << n;
}

TEST_F(FooterTest, AKeyThatRejectsAnOperationCostsOneReportAndTheOthersAreHandled) {
  in.s.TastenFarben(4) = 0x7777;
  mp.faults.failNext("footer.readcolour", "4");
  freigabe(kFalse);
  EXPECT_EQ(reportTexts(), std::vector<std::string>{reportFor("FußzeileFreigabe")});
  EXPECT_EQ(in.s.TastenFarben(4), 0x7777);
  for (int n = 1; n <= 11; ++n) EXPECT_FALSE(footerKey(n).enabled) << n;
}

}  // namespace
}  // namespace orlenta
