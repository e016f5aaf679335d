/*
 * Runs WerteLesen on the in-memory platform and checks what reaches the table of passwords and
 * flags, the pictures, the footer keys and the reports. A test puts variables into mp, calls
 * WerteLesen(in) and then looks at in.s, site and mp. The failure tests compare the table before
 * and after by position, so variablesInReadOrder and tableOf must keep the same order. They also
 * need prepare() first: as old and new values differ everywhere, an unchanged element can only be
 * one that was not read.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "base/variable_names.h"
#include "settings_fixture.h"

namespace orlenta {
namespace {

// The variables of all five levels in the order WerteLesen reads them.
std::vector<std::string> variablesInReadOrder() {
  return vars::settings();
}

// The table in the same order, every element as text.
std::vector<std::string> tableOf(const InstanceState& s) {
  std::vector<std::string> table;
  for (int i = 1; i <= 5; ++i) {
    table.push_back(s.Passwort(i));
    // One password and four flags per level: level i starts at index (i - 1) * 5, so
    // Schluessel1Freigabe(3) is element 10 + 2 = 12.
    for (int16_t flag : {s.TastaturFreigabe(i), s.Schluessel1Freigabe(i), s.Schluessel2Freigabe(i),
                         s.Schluessel3Freigabe(i)})
      table.push_back(std::to_string(flag));
  }
  return table;
}

class WerteLesenTest : public SettingsTest {
 protected:
  // The table holds old values; the variables new ones that differ in every element.
  void prepare() {
    for (int i = 1; i <= 5; ++i) {
      in.s.Passwort(i) = "alt" + std::to_string(i);
      in.s.TastaturFreigabe(i) = kTrue;
      in.s.Schluessel1Freigabe(i) = kTrue;
      in.s.Schluessel2Freigabe(i) = kTrue;
      in.s.Schluessel3Freigabe(i) = kTrue;
    }
    // Flags are told from passwords by their names. They get 0 against the old kTrue, and each
    // password gets a text holding its own variable name, so no two are alike.
    for (const std::string& name : variablesInReadOrder())
      mp.set(name, name.ends_with("_tast>") || name.find("_schl_") != std::string::npos
                       ? Variant(static_cast<int16_t>(0))
                       : Variant("neu " + name));
  }
};

TEST_F(WerteLesenTest, ReadsAllTwentyAndReturnsToViewing) {
  in.s.Geaendert = kTrue;
  in.s.OkEscAktiv = kTrue;
  in.s.AktuelleMaschine = 3;
  in.s.FussTasten(10).Bild = "F10.gif";
  in.s.FussTasten(10).Belegt = kTrue;
  mp.set("parameter<.pass_1>", " mit Blanks ");
  // A flag may arrive as the number 1, the text "True" or the fraction -2.5; all three end up as
  // kTrue.
  mp.set("parameter<.pass_2_tast>", static_cast<int16_t>(1));
  mp.set("parameter<.pass_3_schl_2>", "True");
  mp.set("parameter<.pass_5_schl_3>", -2.5);

  WerteLesen(in);

  EXPECT_TRUE(mp.reports().empty());
  EXPECT_EQ(in.s.Geaendert, kFalse);
  EXPECT_EQ(in.s.OkEscAktiv, kTrue);  // only the footer keys clear it
  EXPECT_EQ(in.s.Passwort(1), " mit Blanks ");
  EXPECT_EQ(in.s.Passwort(2), "");  // a variable without a value reads as the empty text
  EXPECT_EQ(in.s.TastaturFreigabe(2), kTrue);
  // This variable was never set, and a flag without a value reads as kFalse.
  EXPECT_EQ(in.s.TastaturFreigabe(1), kFalse);
  EXPECT_EQ(in.s.Schluessel2Freigabe(3), kTrue);
  EXPECT_EQ(in.s.Schluessel3Freigabe(5), kTrue);

  // The names built from "Bilder\" and 1280 reach these elements as full paths below /panel with
  // forward slashes; the footer keys below hold theirs as given.
  EXPECT_EQ(site->key("Tastatur", 2).picture, "/panel/Bilder/Key_1280.gif");
  EXPECT_EQ(site->key("Tastatur", 1).picture, "/panel/Bilder/SoftKey_1280.gif");
  EXPECT_EQ(site->key("SchlüsselSchalter2", 3).picture, "/panel/Bilder/Schloss_1280.gif");
  EXPECT_EQ(site->key("SchlüsselSchalter1", 3).picture, "/panel/standard/empty_1280.gif");
  EXPECT_EQ(site->key("SchlüsselSchalter3", 5).picture, "/panel/Bilder/Schloss_1280.gif");

  EXPECT_EQ(footerKey(10).picture, "F10.gif");
  EXPECT_EQ(footerKey(11).picture, "Standard\\F_Exit_1280.gif");
  // Machine 3 gives 3 * 100 + 1010 = 1310 for key 10, and key 11 gets one more.
  EXPECT_EQ(footerKey(10).code, 1310);
  EXPECT_EQ(footerKey(11).code, 1311);
  EXPECT_TRUE(footerKey(10).enabled);
  EXPECT_TRUE(footerKey(11).enabled);
}

TEST_F(WerteLesenTest, EachFailingReadCostsOneReportAndLeavesOnlyItsElement) {
  const std::vector<std::string> names = variablesInReadOrder();
  for (size_t failing = 0; failing < names.size(); ++failing) {
    SCOPED_TRACE(names[failing]);
    // The platform lives through the whole loop, so the reports and calls of the previous pass
    // have to go before they are counted again.
    mp.reports().clear();
    mp.faults.clearCalls();
    prepare();
    const std::vector<std::string> before = tableOf(in.s);
    // The fault is spent on one call: were it still armed in the next pass, that pass would end
    // with two reports.
    mp.faults.failNext("GetValue", names[failing]);

    WerteLesen(in);

    ASSERT_EQ(mp.reports().size(), 1u);
    EXPECT_EQ(mp.reports()[0].text, reportFor("WerteLesen"));
    EXPECT_EQ(mp.reports()[0].number, memory::kInjectedNumber);
    const std::vector<std::string> after = tableOf(in.s);
    for (size_t j = 0; j < names.size(); ++j) {
      if (j == failing) continue;
      EXPECT_NE(after[j], before[j]) << names[j] << " was not read";
    }
    EXPECT_EQ(after[failing], before[failing]);
    // The failed call is counted too, so the sum shows that the reading went on to the last
    // variable and tried none twice.
    size_t reads = 0;
    for (const memory::Call& c : mp.faults.calls()) reads += c.operation == "GetValue";
    EXPECT_EQ(reads, names.size());
  }
}

struct BadValueRow {
  const char* variable;
  Variant value;
  int32_t number;
};

TEST_F(WerteLesenTest, AValueThatDoesNotConvertIsReportedAndTheElementKeepsItsValue) {
  // Null fails for a password and a flag alike. "ja" is a text that gives no flag, unlike the
  // "True" used further up.
  const BadValueRow rows[] = {
      {"parameter<.pass_2>", Variant::null(), err::kInvalidNull},
      {"parameter<.pass_4_tast>", Variant::null(), err::kInvalidNull},
      {"parameter<.pass_1_schl_3>", Variant("ja"), err::kTypeMismatch},
  };
  for (const BadValueRow& row : rows) {
    SCOPED_TRACE(row.variable);
    mp.reports().clear();
    prepare();
    mp.set(row.variable, row.value);
    const std::vector<std::string> before = tableOf(in.s);

    WerteLesen(in);

    ASSERT_EQ(mp.reports().size(), 1u);
    EXPECT_EQ(mp.reports()[0].number, row.number);
    EXPECT_EQ(mp.reports()[0].text, reportFor("WerteLesen"));
    const std::vector<std::string> names = variablesInReadOrder();
    // The position of the name is also the index into the table. A row must use a name from the
    // list: an unknown one would give names.size(), which is no element.
    const size_t j =
        static_cast<size_t>(std::find(names.begin(), names.end(), row.variable) - names.begin());
    EXPECT_EQ(tableOf(in.s)[j], before[j]);
  }
}

TEST_F(WerteLesenTest, MachineNumbersThatOverflowLeaveBothCodesAndTheRestHappens) {
  // The first number that passes 32767, the 16-bit limit: 317 would still give 32710 and 32711.
  // Each of the two codes fails in its own step, hence two reports.
  in.s.AktuelleMaschine = 318;  // 318 * 100 + 1010 = 32810
  // Marks that no calculation here gives, so a code left alone differs from one set to 0.
  footerKey(10).code = 777;
  footerKey(11).code = 778;
  mp.set("parameter<.pass_5>", "fünf");

  WerteLesen(in);

  ASSERT_EQ(mp.reports().size(), 2u);
  for (const memory::Report& r : mp.reports()) {
    EXPECT_EQ(r.number, err::kOverflow);
    EXPECT_EQ(r.text, reportFor("WerteLesen"));
  }
  EXPECT_EQ(footerKey(10).code, 777);
  EXPECT_EQ(footerKey(11).code, 778);
  EXPECT_EQ(footerKey(11).picture, "Standard\\F_Exit_1280.gif");
  EXPECT_EQ(in.s.Passwort(5), "fünf");
  EXPECT_EQ(site->key("Tastatur", 5).picture, "/panel/Bilder/SoftKey_1280.gif");
  EXPECT_TRUE(footerKey(11).enabled);
}

TEST_F(WerteLesenTest, AMissingPictureIsShownToTheOperatorAndTheKeyGetsNone) {
  // With a picture already there, an emptied key can be told from one that was never touched.
  site->key("Tastatur", 3).picture = "old";
  mp.set("parameter<.pass_3_tast>", kTrue);
  mp.pictures.missing.insert("/panel/Bilder/Key_1280.gif");

  WerteLesen(in);

  EXPECT_EQ(site->key("Tastatur", 3).picture, "");
  // The flag is kept although its picture could not be loaded.
  EXPECT_EQ(in.s.TastaturFreigabe(3), kTrue);
  EXPECT_EQ(mp.messages.shown,
            std::vector<std::string>{"Picture '/panel/Bilder/Key_1280.gif' can not be loaded !"});
  EXPECT_TRUE(mp.reports().empty());
}

TEST_F(WerteLesenTest, AFooterThatRejectsOneOperationCostsOneReport) {
  // Just the picture of key 10 fails; the checks on key 11 show that the later steps still run.
  mp.faults.failNext("footer.picture", "10");
  WerteLesen(in);
  EXPECT_EQ(reportTexts(), std::vector<std::string>{reportFor("WerteLesen")});
  EXPECT_EQ(footerKey(11).picture, "Standard\\F_Exit_1280.gif");
  EXPECT_TRUE(footerKey(11).enabled);
}

}  // namespace
}  // namespace orlenta
