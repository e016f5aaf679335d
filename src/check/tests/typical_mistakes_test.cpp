/*
 * Runs the check against deliberately damaged panel folders and compares what it prints, character
 * for character, with a table of expected texts. A row's edit is a closure that small helpers
 * build along with the table; it runs only once the row's test has set up a panel of its own, so
 * it may rely on the files being there. A separate test puts several defects into one folder and
 * looks at the findings themselves instead of the printed text, to hold their order, severity and
 * code. Expected line numbers count lines of the fixture's files and of the example map, so a line
 * added or removed there moves them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/tests/row_name.h"
#include "base/text.h"
#include "check/tests/check_fixture.h"

namespace orlenta::check {
namespace {

// The mistakes a panel builder typically makes, each on a small folder of its own that
// checks clean before it: what --check prints for it, every line. One cause gives one
// finding, at its file and line, with the name that was meant where there is a near one;
// what the panel's readers take as it is (a byte order mark) gives none.
struct Mistake {
  const char* name;
  // Held as std::function because each helper returns a lambda of a different type. It edits the
  // folder in place and reports nothing itself.
  std::function<void(PanelFixture&)> make;
  // The complete output including the final newline; an empty string demands that nothing at all
  // is printed.
  std::string printed;
};

class TypicalMistakes : public ::testing::TestWithParam<Mistake> {};

// The whole output is compared, so a second finding from the same cause fails the row just as a
// missing one does.
TEST_P(TypicalMistakes, GiveTheOneFindingOfTheirCause) {
  RowPanel panel;
  // Called by hand, since the googletest fixture here is TypicalMistakes and not the panel. It has
  // to come before the row's edit, which changes files of the folder.
  panel.SetUp();
  GetParam().make(panel);
  EXPECT_EQ(panel.printed(), GetParam().printed);
}

auto replacing(std::string file, std::string from, std::string to) {
  // Copies the three strings: the parameters are gone by the time the test calls the lambda.
  return [=](PanelFixture& p) { replaceIn(p, file, from, to); };
}

// Relative to the panel folder, and spelled as the findings print it.
const std::string kMap = "Parameter/Modbus.ini";

// The example controller map, which checks clean.
void writeTheMap(PanelFixture& p) {
  // Read from the source tree, so the rows for the map test the example as it stands there. Their
  // expected lines, such as 5 for [Connection], follow from its layout.
  p.write(kMap, disk_test::readFile(std::string(ORLENTA_SOURCE_DIR) +
                                    "/panel/Parameter/Modbus.ini.example"));
}

// The example map with one edit.
auto inTheMap(std::string from, std::string to) {
  return [=](PanelFixture& p) {
    // The map is written first because the edit needs its text in the folder.
    writeTheMap(p);
    replaceIn(p, kMap, from, to);
  };
}

auto withByteOrderMark(std::string file) {
  return [=](PanelFixture& p) {
    // The argument is evaluated before the call, so the old contents are read in full before the
    // same file is written again.
    p.write(file, std::string(kByteOrderMark) + disk_test::readFile(p.folder / file));
  };
}

const std::string kConfig = "Orlenta/Orlenta.ini";
const std::string kVariables = "Parameter/Variables.txt";

INSTANTIATE_TEST_SUITE_P(
    Folders, TypicalMistakes,
    ::testing::Values(
        Mistake{"MachineSectionMisspelt", replacing(kConfig, "[Machine2]", "[Maschine2]"),
                "Orlenta/Orlenta.ini:5: error: section [Maschine2] is never read; did you mean "
                "[Machine2]?\n"},
        Mistake{"ShownMachineWithoutItsSection",
                replacing(kVariables, "aktuelle_maschine> = 1", "aktuelle_maschine> = 7"),
                "Parameter/Variables.txt:1: error: the panel shows machine 7 "
                "(Ch-1.intern<.aktuelle_maschine>), and Orlenta/Orlenta.ini has no [Machine7]: "
                "its footer has only the exit key\n"},
        Mistake{"ShownMachineSectionMisspelt", replacing(kConfig, "[Machine1]", "[Machin1]"),
                "Orlenta/Orlenta.ini:1: error: section [Machin1] is never read; did you mean "
                "[Machine1]?\n"},
        Mistake{"BlankInTheShownMachinesBrackets", replacing(kConfig, "[Machine1]", "[Machine1 ]"),
                "Orlenta/Orlenta.ini:1: error: blanks inside the brackets: the section is read as "
                "[Machine1 ], a lookup without the blanks does not find it\n"},
        Mistake{"FooterSectionMisspelt", replacing(kConfig, "[Footer]", "[Footr]"),
                "Orlenta/Orlenta.ini:7: error: section [Footr] is never read; did you mean "
                "[Footer]?\n"},
        Mistake{"PictureFolderMissing", replacing(kConfig, "F3=Orlenta\\\n", ""),
                "Orlenta/Orlenta.ini:7: error: [Footer] has no F3: the key pictures have no "
                "folder and every show brings a not-found message\n"},
        Mistake{"UnknownSection",
                replacing(kConfig, "[Footer]", "[Tastatur]\nLayout=numeric\n[Footer]"),
                "Orlenta/Orlenta.ini:7: error: section [Tastatur] is never read\n"},
        Mistake{"PolicyKeyMisspelt",
                replacing(kConfig, "[Machine2]", "[Passwords]\nMinLenght=6\n[Machine2]"),
                "Orlenta/Orlenta.ini:6: error: key MinLenght is never read: [Passwords] has "
                "MinLength, Distinct and Confirm; did you mean MinLength?\n"},
        Mistake{"TrueInGerman", replacing(kConfig, "F1=TRUE", "F1=JA"),
                "Orlenta/Orlenta.ini:2: error: value 'JA' reads as false: only TRUE, in any "
                "letter case, puts a key in use\n"},
        Mistake{"ConnectionMisspelt", inTheMap("[Connection]", "[Conection]"),
                "Parameter/Modbus.ini:5: error: section [Conection] is never read; did you mean "
                "[Connection]?\n"},
        Mistake{"MapKeyMisspelt", inTheMap("Port=", "Prot="),
                "Parameter/Modbus.ini:7: error: key Prot in [Connection] is never read; did you "
                "mean Port?\n"},
        Mistake{"MapVariableInAnotherCase",
                inTheMap("[parameter<.pass_1>]", "[parameter<.Pass_1>]"),
                "Parameter/Modbus.ini:11: error: section [parameter<.Pass_1>] is never read: the "
                "panel reads no variable of that name; did you mean [parameter<.pass_1>]?\n"},
        Mistake{"ByteOrderMarkInTheDisplayConfiguration", withByteOrderMark(kConfig), ""},
        Mistake{"ByteOrderMarkInALanguageFile", withByteOrderMark("Language/de.ini"), ""},
        Mistake{"ByteOrderMarkInTheVariables", withByteOrderMark(kVariables), ""},
        Mistake{"ByteOrderMarkInTheMap",
                [](PanelFixture& p) {
                  writeTheMap(p);
                  // Has to follow the writing of the map: the helper reads the file back from the
                  // folder, and writing the example afterwards would remove the mark again.
                  withByteOrderMark(kMap)(p);
                },
                ""},
        Mistake{"LanguageFileInWindows1252",
                replacing("Language/de.ini", "0=Passwords", "0=Passw\xF6rter"),
                "Language/de.ini:2: error: the line is not UTF-8 (saved as Windows-1252?): the "
                "screen shows \xEF\xBF\xBD for its letters; convert the file: iconv -f "
                "WINDOWS-1252 -t UTF-8 Language/de.ini > Language/de.ini.new, then mv it over "
                "Language/de.ini\n"},
        Mistake{"TextGroupMisspelt", replacing("Language/en.ini", "[Brevane]", "[Brevanne]"),
                "Language/en.ini:4: error: section [Brevanne] is never read; did you mean "
                "[Brevane]?\n"},
        Mistake{"TextNumberMisspelt", replacing("Language/en.ini", "15000=", "1500="),
                "Language/en.ini:10: error: text Standard.1500 is never read; did you mean "
                "Standard.15000?\n"},
        Mistake{"BooleanInGerman",
                replacing(kVariables, "pass_4_tast> = True", "pass_4_tast> = Ja"),
                "Parameter/Variables.txt:22: error: the value is no Boolean\n"},
        Mistake{
            "TypeCutShort",
            replacing(kVariables, "Integer Ch-1.intern<.passwort>", "Int Ch-1.intern<.passwort>"),
            "Parameter/Variables.txt:2: error: the line starts with no type (Empty, Null, "
            "Boolean, Integer, Long, Byte, Single, Double, Currency, Date, String or Error); "
            "did you mean Integer?\n"},
        Mistake{"VariableGivenTwice",
                [](PanelFixture& p) {
                  p.write(kVariables, disk_test::readFile(p.folder / kVariables) +
                                          "Integer Ch-1.intern<.passwort> = 4\n");
                },
                "Parameter/Variables.txt:31: error: the variable is given a second time (first "
                "on line 2): the panel does not start\n"}),
    table_test::rowName);

// Findings of several files come sorted by file, then line, whatever order the checks made
// them in; each with its severity and its kind.
TEST_F(PanelFixture, FindingsComeSortedByFileAndLine) {
  replaceIn(*this, kVariables, "pass_4_tast> = True", "pass_4_tast> = Ja");
  replaceIn(*this, kVariables, "Integer Ch-1.intern<.passwort>", "Int Ch-1.intern<.passwort>");
  replaceIn(*this, kConfig, "[Machine2]", "[Maschine2]");
  replaceIn(*this, "Language/en.ini", "[Brevane]", "[Brevanne]");
  write("Parameter/Program.ini", "[Password1]\n");
  ::chmod((folder / "Parameter/Program.ini").c_str(), 0644);
  std::vector<std::string> places;
  // Each finding is flattened to one string without its message, so rewording a message does not
  // break this test.
  for (const Finding& f : check().findings)
    places.push_back(f.file + ":" + std::to_string(f.line) + " " +
                     std::string(severityWord(f.severity)) + " " + f.code);
  // Compared as a whole vector: an additional finding, a missing one or two exchanged ones fail
  // alike.
  EXPECT_EQ(places, (std::vector<std::string>{"Language/en.ini:4 error unknown-section",
                                              "Orlenta/Orlenta.ini:5 error unknown-section",
                                              "Parameter/Program.ini:0 warning folder",
                                              "Parameter/Variables.txt:2 error variables",
                                              "Parameter/Variables.txt:22 error variables"}));
}

}  // namespace
}  // namespace orlenta::check
