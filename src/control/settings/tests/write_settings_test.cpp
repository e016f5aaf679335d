#include <gtest/gtest.h>

#include "base/variable_names.h"
#include "settings_fixture.h"

namespace orlenta {
namespace {

// WerteSchreiben names the file Parameter\Program.ini; the file store holds it under this full
// path.
const std::string kProgramIni = "/panel/Parameter/Program.ini";

// Every line gets CR LF, the last one too: "a" and "b" give "a\r\nb\r\n". Whole files are compared
// with this text, so the line ends count.
std::string lines(std::initializer_list<const char*> list) {
  std::string text;
  for (const char* line : list) text += std::string(line) + "\r\n";
  return text;
}

class WerteSchreibenTest : public SettingsTest {
 protected:
  WerteSchreibenTest() {
    // The blanks around "zwei" tell the two targets apart, as only the file loses them; the empty
    // password must still be written as a value.
    const char* passwords[] = {"eins", " zwei ", "", "vier", "5"};
    for (int i = 1; i <= 5; ++i) {
      in.s.Passwort(i) = passwords[i - 1];
      // Set for the odd levels 1, 3 and 5, clear for 2 and 4.
      in.s.TastaturFreigabe(i) = i % 2 ? kTrue : kFalse;
      in.s.Schluessel1Freigabe(i) = i == 1 ? kTrue : kFalse;
      in.s.Schluessel2Freigabe(i) = i == 2 ? 1 : kFalse;  // any non-zero value is set
      in.s.Schluessel3Freigabe(i) = i == 5 ? kTrue : kFalse;
    }
    in.s.known.fill(kAllLevelValues);  // as after a reading that got every value
  }
  // Asking for a file that does not exist creates an empty entry, so tests about its existence use
  // at() or count() on the map instead.
  std::string& file() { return mp.files.files[kProgramIni]; }
};

TEST_F(WerteSchreibenTest, WritesTheVariablesInOrderWithThePasswordAsHeld) {
  in.s.Geaendert = kTrue;
  in.s.AktuelleMaschine = 3;
  in.s.FussTasten(10) = {"F10.gif", kTrue};

  WerteSchreiben(in);

  // The same order as in writeVariables: password, keyboard, then key switches 1 to 3, level by
  // level, which makes 5 * 5 = 25 pairs.
  std::vector<std::pair<std::string, Variant>> expected;
  for (int16_t i = 1; i <= 5; ++i) {
    expected.emplace_back(vars::passwort(i), Variant(in.s.Passwort(i)));
    expected.emplace_back(vars::tastatur(i), Variant::boolean(in.s.TastaturFreigabe(i) != 0));
    expected.emplace_back(vars::schluessel(i, 1), Variant::boolean(in.s.Schluessel1Freigabe(i)));
    expected.emplace_back(vars::schluessel(i, 2), Variant::boolean(in.s.Schluessel2Freigabe(i)));
    expected.emplace_back(vars::schluessel(i, 3), Variant::boolean(in.s.Schluessel3Freigabe(i)));
  }
  EXPECT_EQ(mp.variables->writes, expected);
  EXPECT_EQ(mp.variables->values["parameter<.pass_2>"], Variant(" zwei "));
  EXPECT_EQ(mp.variables->values["parameter<.pass_3>"], Variant(""));
  EXPECT_EQ(mp.variables->values["parameter<.pass_2_schl_2>"], Variant::boolean(true));
  EXPECT_EQ(in.s.Schluessel2Freigabe(2), 1);  // the table is not changed

  EXPECT_EQ(in.s.Geaendert, kFalse);
  EXPECT_EQ(footerKey(10).picture, "F10.gif");
  EXPECT_EQ(footerKey(10).code, 1310);
  EXPECT_EQ(footerKey(11).picture, "Standard\\F_Exit_1280.gif");
  EXPECT_EQ(footerKey(11).code, 1311);
  EXPECT_TRUE(footerKey(10).enabled);
  EXPECT_TRUE(footerKey(11).enabled);
}

TEST_F(WerteSchreibenTest, AFailingSetValueCostsOneReportAndTheRestIsWritten) {
  mp.faults.failNext("SetValue", "parameter<.pass_3_schl_1>");
  WerteSchreiben(in);
  EXPECT_EQ(reportTexts(), std::vector<std::string>{reportFor("WerteSchreiben")});
  // 25 values less the failed one.
  EXPECT_EQ(mp.variables->writes.size(), 24u);
  EXPECT_EQ(mp.variables->values.count("parameter<.pass_3_schl_1>"), 0u);
  // The keys are gathered between opening and closing, so the file is written once, and from the
  // table, not from the variables.
  EXPECT_EQ(mp.files.writes, 1);
}

TEST_F(WerteSchreibenTest, CreatesTheFileWithExactlyThirtyLines) {
  WerteSchreiben(in);
  // Five sections of a heading and five keys make 30 lines. The password " zwei " stands here
  // without its blanks, and the empty one leaves a bare "Word=".
  EXPECT_EQ(mp.files.files.at(kProgramIni),
            lines({"[Password1]", "Word=eins", "Keyboard=true",  "Key1=true",  "Key2=false",
                   "Key3=false",  //
                   "[Password2]", "Word=zwei", "Keyboard=false", "Key1=false", "Key2=true",
                   "Key3=false",  //
                   "[Password3]", "Word=",     "Keyboard=true",  "Key1=false", "Key2=false",
                   "Key3=false",  //
                   "[Password4]", "Word=vier", "Keyboard=false", "Key1=false", "Key2=false",
                   "Key3=false",  //
                   "[Password5]", "Word=5",    "Keyboard=true",  "Key1=false", "Key2=false",
                   "Key3=true"}));
  EXPECT_TRUE(mp.reports().empty());
  EXPECT_TRUE(mp.messages.shown.empty());
}

TEST_F(WerteSchreibenTest, AnExistingFileKeepsItsNamesPlacesAndOtherSections) {
  // Level 2 is there in another case, level 4 has some of its keys in another order plus a foreign
  // one, and levels 1, 3 and 5 are missing.
  file() = lines({"[General]", "Language=de", "; a comment", "[PASSWORD2]", "word=", "[Password4]",
                  "Key3=true", "Keyboard=true", "Extra=1", "[Network]", "Host=panel-7"});

  WerteSchreiben(in);

  // Names are matched without regard to case and keep their spelling. Keys found change in place,
  // so Key3 stays ahead of Keyboard; missing ones follow at the end of their section, after Extra.
  // Missing sections come after [Network] in level order, and the comment line is not carried
  // over.
  EXPECT_EQ(file(), lines({"[General]",   "Language=de",                                   //
                           "[PASSWORD2]", "word=zwei",    "Keyboard=false", "Key1=false",  //
                           "Key2=true",   "Key3=false",                                    //
                           "[Password4]", "Key3=false",   "Keyboard=false", "Extra=1",     //
                           "Word=vier",   "Key1=false",   "Key2=false",                    //
                           "[Network]",   "Host=panel-7",                                  //
                           "[Password1]", "Word=eins",    "Keyboard=true",  "Key1=true",   //
                           "Key2=false",  "Key3=false",                                    //
                           "[Password3]", "Word=",        "Keyboard=true",  "Key1=false",  //
                           "Key2=false",  "Key3=false",                                    //
                           "[Password5]", "Word=5",       "Keyboard=true",  "Key1=false",  //
                           "Key2=false",  "Key3=true"}));
}

TEST_F(WerteSchreibenTest, AFileThatCannotBeWrittenIsReportedAndKeepsItsContents) {
  file() = lines({"[Password1]", "Word=alt"});
  mp.faults.failNext("write", kProgramIni);

  WerteSchreiben(in);

  EXPECT_EQ(reportTexts(), std::vector<std::string>{reportFor("WerteSchreiben")});
  EXPECT_EQ(file(), lines({"[Password1]", "Word=alt"}));
  // The variables went out before the file was opened, so its failure costs none of them.
  EXPECT_EQ(mp.variables->writes.size(), 25u);
  EXPECT_TRUE(footerKey(11).enabled);
}

// A value the last reading could not get (and the operator did not enter) is left as the
// variables and the file hold it; one box names the levels, never a value.
TEST_F(WerteSchreibenTest, AValueNeitherReadNorEnteredIsNotWritten) {
  file() = lines({"[Password2]", "Word=alt", "Keyboard=true", "[Password4]", "Key1=true"});
  // Takes out one bit each: level 2 lacks just its password and level 4 just key switch 1, while
  // their other values stay known and are written.
  in.s.known(2) = kAllLevelValues & ~kPasswordValue;
  in.s.known(4) = kAllLevelValues & ~keySwitchValue(1);

  WerteSchreiben(in);

  // 25 values less the two unknown ones.
  EXPECT_EQ(mp.variables->writes.size(), 23u);
  EXPECT_EQ(mp.variables->values.count(vars::passwort(2)), 0u);
  EXPECT_EQ(mp.variables->values.count(vars::schluessel(4, 1)), 0u);
  EXPECT_EQ(mp.variables->values.at(vars::schluessel(4, 2)), Variant::boolean(false));
  const std::string& ini = file();
  // Word=alt stays although the table holds " zwei ", while Keyboard in the same section turns
  // from true to false. Position 0 means the section still opens the file.
  EXPECT_EQ(ini.find(lines({"[Password2]", "Word=alt", "Keyboard=false"})), 0u) << ini;
  // Key1=true stays although the table holds kFalse, and the missing Word is added behind it.
  EXPECT_NE(ini.find(lines({"[Password4]", "Key1=true", "Word=vier"})), std::string::npos) << ini;
  // No panel text is set here, so the built-in one appears.
  EXPECT_EQ(mp.messages.shown,
            std::vector<std::string>{"The settings of these levels were not saved because they "
                                     "could not be read: 2, 4"});
  EXPECT_TRUE(mp.reports().empty());
}

// Before any reading nothing is known: nothing is written, and the box names every level in
// the panel's own text.
TEST_F(WerteSchreibenTest, BeforeAnyReadingNothingIsWrittenAndThePanelsTextNamesTheLevels) {
  in.s.known.fill(0);
  site->language->texts =
      runtime::LanguageTexts::parse("[Standard]\n15002=Nicht gespeichert, Stufe %1.\n");
  WerteSchreiben(in);
  EXPECT_TRUE(mp.variables->writes.empty());
  EXPECT_EQ(mp.files.files.count(kProgramIni), 0u);
  EXPECT_EQ(mp.messages.shown, std::vector<std::string>{"Nicht gespeichert, Stufe 1, 2, 3, 4, 5."});
}

}  // namespace
}  // namespace orlenta
