/*
 * Runs the whole panel check on a temporary folder that is clean to begin with, breaks it in a
 * chosen place and looks at the printed findings and the exit status. The status is 0 for a clean
 * panel or one with warnings only, 1 once there is an error, and 2 when the folder cannot be read.
 * Table rows carry a function that does the damage and the text expected from it; each row builds
 * its own panel, so no damage reaches another row. Expected line numbers follow from the texts in
 * the fixture, so an edit there moves them.
 */
#include <gtest/gtest.h>

#include <functional>

#include "base/tests/row_name.h"
#include "check/tests/check_fixture.h"
#include "runtime/variables/variable_journal.h"

namespace orlenta::check {
namespace {

using disk_test::asUnprivileged;

// The ground for all other tests here: a finding on the untouched panel would turn up in every
// exact comparison below.
TEST_F(PanelFixture, AWholePanelChecksClean) {
  EXPECT_EQ(printed(), "");
  EXPECT_EQ(exitStatus(check()), 0);
}

// The configuration still says "Standard\\" and the key picture is still asked for as Key_800.gif.
// The test's loader opens just the path it is given, so on a file system that tells case apart the
// check has to pass on the spelling found on disk.
TEST_F(PanelFixture, FindsFoldersAndFilesInAnyLetterCase) {
  std::filesystem::rename(folder / "Standard", folder / "STANDARD");
  std::filesystem::rename(folder / "Orlenta/Key_800.gif", folder / "Orlenta/key_800.GIF");
  EXPECT_EQ(printed(), "");
}

TEST_F(PanelFixture, AFolderThatCannotBeReadIsExitStatusTwo) {
  EXPECT_EQ(exitStatus(checkPanel(folder / "absent", loader)), 2);
  ::chmod(folder.path().c_str(), 0);
  // Mode 0 does not keep root out, so the check is run through asUnprivileged; otherwise a test
  // run as root would read the folder all the same.
  EXPECT_EQ(asUnprivileged(folder, [&] { return exitStatus(check()); }), 2);
}

TEST_F(PanelFixture, FindingsGiveExitStatusOne) {
  // The panel's own resolution is 1024, so a finding for the 800 picture shows that the check
  // covers the other resolutions as well.
  remove("Standard/F_Exit_800.gif");
  const CheckResult r = check();
  EXPECT_EQ(exitStatus(r), 1);
  // Ends the test unless there is one finding, since the next line reads the first element.
  ASSERT_EQ(r.findings.size(), 1u);
  EXPECT_EQ(formatFinding(r.findings[0]),
            "Standard/F_Exit_800.gif: error: picture is missing (the exit key)");
}

// The row's function works on a panel that SetUp has already filled. The rows write it as a lambda
// with auto&, which becomes PanelFixture& here.
struct Breakage {
  const char* name;
  std::function<void(PanelFixture&)> breakIt;
  const char* finding;  // the one line expected
};

// Each breaks the panel in one place and expects exactly one printed finding.
class BrokenPanelTest : public ::testing::TestWithParam<Breakage> {};

TEST_P(BrokenPanelTest, GivesOneFindingWithFileAndLine) {
  // The suite is not derived from the fixture, so the panel is made and set up by hand; its
  // temporary folder belongs to this row alone.
  RowPanel panel;
  panel.SetUp();
  GetParam().breakIt(panel);
  // Compares the full output, so a second finding caused by the same damage fails the row. Each
  // printed finding ends in a newline, which the rows leave out.
  EXPECT_EQ(panel.printed(), std::string(GetParam().finding) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Panels, BrokenPanelTest,
    ::testing::Values(
        Breakage{"LockPicture", [](auto& p) { p.remove("Orlenta/Orlenta_Schloss_1024.gif"); },
                 "Orlenta/Orlenta_Schloss_1024.gif: error: picture is missing (the lock picture)"},
        Breakage{
            "KeyPicture", [](auto& p) { p.remove("Orlenta/SoftKey_800.gif"); },
            "Orlenta/Orlenta.ini:10: error: picture 'Orlenta\\SoftKey_800.gif' is missing (the "
            "keyboard key, flag cleared)"},
        Breakage{"EmptyPicture", [](auto& p) { p.write("Standard/empty_1280.gif", "junk"); },
                 "Standard/empty_1280.gif: error: picture does not load: Invalid picture (the "
                 "key-switch "
                 "keys, flag cleared, and the footer keys not in use)"},
        Breakage{"ServicePicture", [](auto& p) { p.remove("Standard/service_800.bmp"); },
                 "Standard/service_800.bmp: error: picture is missing (the service background)"},
        Breakage{
            "LevelPicture", [](auto& p) { p.remove("Orlenta/5_1280.gif"); },
            "Orlenta/Orlenta.ini:10: error: picture 'Orlenta\\5_1280.gif' is missing (the level "
            "picture of level 5 (footer key 3, machine 1))"},
        Breakage{
            "FooterPicture", [](auto& p) { p.remove("Standard/F_Save.gif"); },
            "Orlenta/Orlenta.ini:11: error: picture 'Standard\\F_Save.gif' is missing (the footer "
            "picture (footer key 10, machine 1))"},
        Breakage{
            "FooterWmfMissing", [](auto& p) { p.remove("Standard/F_Help.wmf"); },
            "Orlenta/Orlenta.ini:9: error: picture 'Standard\\F_Help.wmf' is missing (the footer "
            "picture (footer key 2, machine 2))"},
        Breakage{
            "FooterEntryMissing",
            [](auto& p) { replaceIn(p, "Orlenta/Orlenta.ini", "F1=Standard\\F_Back.gif\n", ""); },
            "Orlenta/Orlenta.ini:2: error: key 1 is in use but [Footer] has no F1: every show "
            "brings a not-found message"},
        Breakage{
            "PictureOutsideTheFolder",
            [](auto& p) { replaceIn(p, "Orlenta/Orlenta.ini", "Standard\\F_Back", "..\\F_Back"); },
            "Orlenta/Orlenta.ini:8: error: picture '..\\F_Back.gif' is refused: its name leaves "
            "the panel folder (the footer picture (footer key 1, machine 1))"},
        Breakage{"ConfigLine",
                 [](auto& p) { replaceIn(p, "Orlenta/Orlenta.ini", "F3=TRUE", "F3 =TRUE"); },
                 "Orlenta/Orlenta.ini:3: error: blanks around the key: it is read as 'F3 ' and not "
                 "found without them"},
        Breakage{"TextMissing",
                 [](auto& p) { replaceIn(p, "Language/en.ini", "3=Key switch 2\n", ""); },
                 "Language/en.ini:4: error: no text for @Brevane.3"},
        Breakage{"MessageMissing",
                 [](auto& p) { replaceIn(p, "Language/de.ini", "15000=", "15009="); },
                 "Language/de.ini:10: error: text Standard.15009 is never read; did you mean "
                 "Standard.15000?"},
        Breakage{
            "StartLanguageMissing",
            [](auto& p) {
              // Puts a new line in front of the password level's line. The match stops before " =
              // 3", which stays behind the replacement and completes the old entry.
              replaceIn(p, "Parameter/Variables.txt", "Integer Ch-1.intern<.passwort>",
                        "String Ch-1.intern<.sprache> = \"fr\"\nInteger "
                        "Ch-1.intern<.passwort>");
            },
            "Language/fr.ini: error: language 'fr', which the panel starts in, has no language "
            "file"},
        Breakage{
            "VariableMissing",
            [](auto& p) {
              // The newline is part of the match, so the entry goes as a whole and leaves no empty
              // line.
              replaceIn(p, "Parameter/Variables.txt", "Boolean parameter<.pass_4_tast> = True\n",
                        "");
            },
            "Parameter/Variables.txt: error: parameter<.pass_4_tast> is missing: the screen reads "
            "it as empty"},
        Breakage{
            "VariableOfWrongType",
            [](auto& p) {
              // The line is well formed and loads, so the fault shows only when the value is
              // converted to the integer the screen needs.
              replaceIn(p, "Parameter/Variables.txt", "Integer Ch-1.intern<.passwort> = 3",
                        "String Ch-1.intern<.passwort> = \"three\"");
            },
            "Parameter/Variables.txt:2: error: Ch-1.intern<.passwort>: a value of type String that "
            "the screen cannot take as a 16-bit integer (Type mismatch)"},
        Breakage{
            "NullPassword",
            [](auto& p) {
              replaceIn(p, "Parameter/Variables.txt", "String parameter<.pass_2> = \"Stufe2!\"",
                        "Null parameter<.pass_2>");
            },
            "Parameter/Variables.txt:11: error: parameter<.pass_2>: a value of type Null that the "
            "screen cannot take as text (Invalid use of Null)"},
        Breakage{"Resolution",
                 [](auto& p) { replaceIn(p, "Parameter/Variables.txt", "= 1024", "= 1152"); },
                 "Parameter/Variables.txt:3: error: parameter<.aufloesung> is 1152: the screen has "
                 "pictures and heights only for 800, 1024 and 1280"},
        Breakage{
            "ResolutionInTheJournal",
            [](auto& p) {
              // Variables.txt still says 1024. The journal's value takes its place, so the finding
              // names the journal, and the file's own line brings none.
              p.write("Parameter/Variables.journal",
                      runtime::journalRecord("Integer parameter<.aufloesung> = 1152\n"));
            },
            "Parameter/Variables.journal: error: parameter<.aufloesung> is 1152: the screen has "
            "pictures and heights only for 800, 1024 and 1280"},
        Breakage{"DamagedJournal",
                 [](auto& p) {
                   // The header gives a length of 3, which fits "bad", so the record can be cut
                   // out and fails on its checksum alone. A whole record follows it.
                   p.write("Parameter/Variables.journal",
                           "@00000000 3\nbad" + runtime::journalRecord(""));
                 },
                 "Parameter/Variables.journal: error: process-variable journal cannot be loaded: "
                 "Process-variable journal, byte 0: a record fails its checksum"},
        Breakage{"JournalLengthPastTheEndBeforeAWholeRecord",
                 [](auto& p) {
                   // Swaps the length between the blank and the newline of the header for 999, far
                   // past the end. The body "Integer v = 1\n" has 14 bytes and the header with 999
                   // also has 14, so the whole record behind it starts at byte 28, as the message
                   // says.
                   std::string first = runtime::journalRecord("Integer v = 1\n");
                   first.replace(first.find(' ') + 1, first.find('\n') - first.find(' ') - 1,
                                 "999");
                   // The record added here is whole but empty. It is what lets the message say
                   // that a whole record follows.
                   p.write("Parameter/Variables.journal", first + runtime::journalRecord(""));
                 },
                 "Parameter/Variables.journal: error: process-variable journal cannot be loaded: "
                 "Process-variable journal, byte 0: a record runs past the end of the journal, "
                 "and a whole record follows at byte 28"},
        Breakage{
            "VariableFileMissing", [](auto& p) { p.remove("Parameter/Variables.txt"); },
            "Parameter/Variables.txt: error: process-variable file is missing: the screen reads "
            "every variable as empty"}),
    table_test::rowName);

// Folders older than the failed-save box's text keep checking clean: the box has a built-in.
TEST_F(PanelFixture, AFolderWithoutTheFailedSaveTextIsOnlyWarned) {
  replaceIn(*this, "Language/de.ini", "15001=Not saved\n", "");
  EXPECT_EQ(printed(),
            "Language/de.ini:9: warning: no text for Standard.15001: the failed-save box shows the "
            "built-in text \"The settings were not saved.\"\n");
  // A warning is printed but leaves the exit status at 0.
  EXPECT_EQ(exitStatus(check()), 0);
}

// What a feature of the folder shows has a text of its own in every language: a language file
// without it is warned about, key by key, for the features configured and no other.
struct FeatureTexts {
  const char* name;
  // Called after the language file has been cut down, so a row may edit that shortened file too.
  std::function<void(PanelFixture&)> configure;
  std::vector<std::string> warned;  // the keys, in the order of the table of texts
};

class FeatureTextsTest : public ::testing::TestWithParam<FeatureTexts> {};

TEST_P(FeatureTextsTest, WarnsOfEachTextTheFeatureShowsAndTheLanguageLacks) {
  RowPanel panel;
  panel.SetUp();
  // Keeps the sections before [Controller], that is [Orlenta], [Brevane], [Standard] and [Header].
  // The texts for the controller, the keypad and the password rules are then missing from de.ini,
  // while en.ini keeps them all.
  const std::string screenOnly =
      std::string(kGoodTexts).substr(0, std::string(kGoodTexts).find("[Controller]"));
  panel.write("Language/de.ini", screenOnly);
  // Has to come after the write above, which would otherwise undo a row's change to de.ini.
  GetParam().configure(panel);
  std::vector<std::string> warned;
  for (const Finding& f : panel.check().findings) {
    // A lacking feature text may only warn. An error here would mean that the row's configuration
    // broke something else.
    EXPECT_TRUE(f.warning()) << formatFinding(f);
    // en.ini is complete, so a finding for it would be false.
    EXPECT_EQ(f.file, "Language/de.ini") << formatFinding(f);
    const size_t colon = f.message.find(':');
    // Cuts the key out from between the fixed 12-character start and the first colon. In "no text
    // for Keypad.1: ..." the colon is at 20, so 8 characters from position 12 give "Keypad.1".
    warned.push_back(f.message.substr(std::string("no text for ").size(),
                                      colon - std::string("no text for ").size()));
  }
  // Compares order and number too: a key reported twice, or one of a feature that is not
  // configured, fails the row.
  EXPECT_EQ(warned, GetParam().warned) << panel.printed();
}

// Adds the text straight after the last byte, so the file must end in a newline, as the fixture's
// configuration and variable file do. Otherwise the first added line would join the last old one.
void append(PanelFixture& p, const std::string& file, const std::string& text) {
  p.write(file, disk_test::readFile(p.folder / file) + text);
}

INSTANTIATE_TEST_SUITE_P(
    Features, FeatureTextsTest,
    ::testing::Values(FeatureTexts{"None", [](auto&) {}, {}},
                      FeatureTexts{"HeaderMissingOrEmpty",
                                   [](auto& p) {
                                     // Covers both ways to lack a text: the entry 1 is gone, and
                                     // the entry 2 is there but empty. Each is warned about.
                                     replaceIn(p, "Language/de.ini",
                                               "[Header]\n1=Panel\n2=Machine\n", "[Header]\n2=\n");
                                   },
                                   {"Header.1", "Header.2"}},
                      FeatureTexts{"Controller",
                                   [](auto& p) {
                                     // The presence of a controller map turns the feature on. The
                                     // example is used because it checks clean, so the text
                                     // warnings are the only findings.
                                     p.write("Parameter/Modbus.ini",
                                             disk_test::readFile(
                                                 std::string(ORLENTA_SOURCE_DIR) +
                                                 "/panel/Parameter/Modbus.ini.example"));
                                   },
                                   {"Controller.1", "Controller.2", "Controller.3", "Controller.4",
                                    "Controller.5", "Controller.6"}},
                      FeatureTexts{"KeypadVariable",
                                   [](auto& p) {
                                     // The keypad can be switched on by this variable or by Layout
                                     // in the configuration; each way asks for the same text.
                                     append(p, "Parameter/Variables.txt",
                                            "Boolean Ch-1.param_client<.tastenfeld> = True\n");
                                   },
                                   {"Keypad.1"}},
                      FeatureTexts{"KeypadVariableOff",
                                   [](auto& p) {
                                     // Present but False: the value counts and not the mere
                                     // presence of the variable, so no text is asked for.
                                     append(p, "Parameter/Variables.txt",
                                            "Boolean Ch-1.param_client<.tastenfeld> = False\n");
                                   },
                                   {}},
                      FeatureTexts{"KeypadLayout",
                                   [](auto& p) {
                                     // The variable is absent here, so the layout entry alone
                                     // makes the keypad text needed.
                                     append(p, "Orlenta/Orlenta.ini", "[Keypad]\nLayout=numeric\n");
                                   },
                                   {"Keypad.1"}},
                      FeatureTexts{"MinLength",
                                   [](auto& p) {
                                     // The fixture's passwords, such as "Stufe1!", have 7
                                     // characters and meet the minimum of 6.
                                     append(p, "Orlenta/Orlenta.ini", "[Passwords]\nMinLength=6\n");
                                   },
                                   {"Passwords.1"}},
                      FeatureTexts{"MinLengthZero",
                                   [](auto& p) {
                                     // A minimum of 0 turns no password away, so its message
                                     // cannot be shown and is not asked for.
                                     append(p, "Orlenta/Orlenta.ini", "[Passwords]\nMinLength=0\n");
                                   },
                                   {}},
                      FeatureTexts{"DistinctAndConfirm",
                                   [](auto& p) {
                                     // The two rules together need texts 2, 3 and 4. Text 1
                                     // belongs to MinLength, which is not set, and must not be
                                     // warned about.
                                     append(p, "Orlenta/Orlenta.ini",
                                            "[Passwords]\nDistinct=TRUE\nConfirm=TRUE\n");
                                   },
                                   {"Passwords.2", "Passwords.3", "Passwords.4"}}),
    table_test::rowName);

TEST_F(PanelFixture, NamesEveryMalformedLineOfTheVariableFile) {
  std::string text = disk_test::readFile(folder / "Parameter/Variables.txt");
  // One line without a name and one of an unknown type, at opposite ends. The fixture's 30 lines
  // move down by one, so the last bad line is 32.
  write("Parameter/Variables.txt", "Integer = 4\n" + text + "Booleen x = True\n");
  const Findings f = check().findings;
  // Two findings and no more: reading goes on after the first bad line, and the good lines between
  // still supply their variables, or missing ones would be reported as well.
  ASSERT_EQ(f.size(), 2u) << printed();
  EXPECT_EQ(f[0].line, 1);
  EXPECT_EQ(f[1].line, 32);
  // The finding has a line field that is printed in front, so the message must not repeat the
  // number.
  EXPECT_EQ(f[1].message.find("line 32"), std::string::npos) << f[1].message;
}

TEST_F(PanelFixture, NeverPrintsAPassword) {
  // Quoted text is no Boolean value, so the line is faulty, and its message is tempted to quote
  // what it could not read.
  replaceIn(*this, "Parameter/Variables.txt", "String parameter<.pass_1> = \"Stufe1!\"",
            "Boolean parameter<.pass_1> = \"s3cret\"");
  const std::string out = printed();
  // Proves that the line was reported at all; with no output the next expectation would pass
  // without testing anything.
  EXPECT_NE(out.find("Parameter/Variables.txt:"), std::string::npos);
  EXPECT_EQ(out.find("s3cret"), std::string::npos) << out;
}

// The pictures F3 names and the entries of [Footer] are the missing file's: one finding for it.
TEST_F(PanelFixture, AMissingDisplayConfigurationStillChecksTheFixedPictures) {
  // Without the configuration no key is in use and no entry names a picture, so the exit picture
  // stands for the fixed names that are still looked for.
  remove("Orlenta/Orlenta.ini");
  remove("Standard/F_Exit_1024.gif");
  EXPECT_EQ(
      printed(),
      "Orlenta/Orlenta.ini: error: display configuration is missing: no footer key is in use\n"
      "Standard/F_Exit_1024.gif: error: picture is missing (the exit key)\n");
}

}  // namespace
}  // namespace orlenta::check

namespace orlenta::check {
namespace {

// The panel refuses links that lead out: the check names each one. Links inside are fine.
TEST_F(PanelFixture, NamesEveryLinkThatLeadsOut) {
  // A second temporary folder, so the target of the link exists and is outside the panel.
  disk_test::TempFolder outside;
  // A relative target counts from the folder that holds the link, so this one leads to the panel's
  // own Standard.
  std::filesystem::create_symlink("Standard", folder / "Inside");
  std::filesystem::create_symlink(outside.path(), folder / "Log");
  // From Orlenta the first ".." reaches the panel folder and the second leaves it. The link is
  // reported for where it leads, whether or not a file is there.
  std::filesystem::create_symlink("../../elsewhere.gif", folder / "Orlenta/y.gif");
  const CheckResult r = check();
  EXPECT_EQ(exitStatus(r), 1);
  const std::string text = printed();
  EXPECT_NE(text.find("Log: error: link leads out of the panel folder"), std::string::npos) << text;
  EXPECT_NE(text.find("Orlenta/y.gif: error: link leads out of the panel folder"),
            std::string::npos)
      << text;
  // Naming the inner link as well would make the check useless for panels that link within their
  // own folder.
  EXPECT_EQ(text.find("Inside"), std::string::npos) << text;
}

// Passwords in plain text readable by every user: a warning, which leaves the status clean.
TEST_F(PanelFixture, WarnsWhenThePasswordFilesAreReadableByOthers) {
  // The variable file is part of the fixture, but this second password file is not, so the test
  // adds it.
  write("Parameter/Program.ini", "[Password1]\r\n");
  ::chmod((folder / "Parameter/Program.ini").c_str(), 0644);
  ::chmod((folder / "Parameter/Variables.txt").c_str(), 0604);
  // The modes differ on purpose: 0644 lets the group and others read, 0604 only others. Both are
  // warned about, so the bit for others decides.
  const CheckResult r = check();
  EXPECT_EQ(exitStatus(r), 0);
  EXPECT_EQ(printed(),
            "Parameter/Program.ini: warning: readable by every user, and it holds the passwords "
            "in plain text (chmod o-r)\n"
            "Parameter/Variables.txt: warning: readable by every user, and it holds the passwords "
            "in plain text (chmod o-r)\n");
  ::chmod((folder / "Parameter/Program.ini").c_str(), 0640);
  ::chmod((folder / "Parameter/Variables.txt").c_str(), 0600);
  // With 0640 the group may still read Program.ini, and that brings no warning.
  EXPECT_EQ(printed(), "");
}

}  // namespace
}  // namespace orlenta::check

namespace orlenta::check {
namespace {

// Weak passwords are warnings, which leave the status clean; the level is named, never the
// password itself.
struct WeakCase {
  const char* name;
  // Index 0 is level 1, so the level is the index plus one. A row fills all five.
  const char* passwords[5];
  std::vector<std::string> warnings;
};

class WeakPasswordTest : public ::testing::TestWithParam<WeakCase> {};

TEST_P(WeakPasswordTest, NamesTheLevelAsAWarning) {
  RowPanel p;
  p.SetUp();
  // Replaces each level's password in place, so the lines keep their numbers and the rows can name
  // them.
  for (int i = 0; i < 5; ++i) {
    const std::string n = std::to_string(i + 1);
    replaceIn(p, "Parameter/Variables.txt",
              "String parameter<.pass_" + n + "> = \"Stufe" + n + "!\"",
              "String parameter<.pass_" + n + "> = \"" + GetParam().passwords[i] + "\"");
  }
  // The check runs once, and both the status and the findings are taken from this result.
  const CheckResult r = p.check();
  EXPECT_EQ(exitStatus(r), 0);
  std::vector<std::string> said;
  for (const Finding& f : r.findings) {
    EXPECT_TRUE(f.warning()) << f.message;
    said.push_back(formatFinding(f));
    for (const char* word : GetParam().passwords) {
      // An empty string is found in every message and a single letter such as "x" may well be part
      // of a normal word, so only longer passwords are searched for.
      if (std::string(word).size() > 1) {
        EXPECT_EQ(f.message.find(word), std::string::npos);
      }
    }
  }
  // Compares the complete list, so the warnings must come in line order and a level with one fault
  // must give one warning.
  EXPECT_EQ(said, GetParam().warnings);
}

// Ends in the colon that stands before the line number, which the rows add.
const char* const kFile = "Parameter/Variables.txt:";

INSTANTIATE_TEST_SUITE_P(
    Passwords, WeakPasswordTest,
    ::testing::Values(
        WeakCase{"Strong", {"Stufe1!", "Stufe2!", "Stufe3!", "Stufe4!", "Stufe5!"}, {}},
        WeakCase{"Empty",
                 {"Stufe1!", "Stufe2!", "Stufe3!", "Stufe4!", ""},
                 {std::string(kFile) +
                  "26: warning: level 5 has no password: anyone can take that level"}},
        WeakCase{"Shared",
                 {"Stufe1!", "Stufe1!", "Stufe3!", "Stufe4!", "Stufe3!"},
                 {std::string(kFile) + "11: warning: level 2 has the same password as level 1",
                  std::string(kFile) + "26: warning: level 5 has the same password as level 3"}},
        WeakCase{
            "RepeatedAndShort",
            {"7777", "abc", "x", "Stufe4!", "Stufe5!"},
            {std::string(kFile) + "6: warning: level 1's password is one character repeated",
             std::string(kFile) + "11: warning: level 2's password is shorter than four characters",
             std::string(kFile) +
                 "16: warning: level 3's password is shorter than four characters"}}),
    table_test::rowName);

}  // namespace
}  // namespace orlenta::check
