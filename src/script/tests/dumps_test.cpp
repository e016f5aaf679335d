// The dumps' JSON, exactly as scripts read it.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "base/tests/row_name.h"
#include "script/dump_json.h"
#include "script/runner.h"
#include "script/tests/copied_panel.h"

namespace orlenta::script {
namespace {

// Runs the script and returns its dump lines. A status other than kAllHeld fails the test with the
// text from `err`, but the output is still returned, so the caller's comparison shows how far the
// script came.
std::string dumped(MemoryDriver& driver, std::string_view script) {
  std::ostringstream out, err;
  EXPECT_EQ(runScript(script, driver, out, err), kAllHeld) << err.str();
  return out.str();
}

TEST(Dumps, ValuesByType) {
  EXPECT_EQ(valueJson(Variant(0.8f)), Json(0.8));  // as written, not widened
  EXPECT_EQ(valueJson(Variant(std::nan(""))), Json(nullptr));
  EXPECT_EQ(valueJson(Variant::boolean(true)), Json(true));
  EXPECT_EQ(valueJson(Variant(Variant::Boolean{1})), Json(true));
  EXPECT_EQ(valueJson(Variant::null()), Json(nullptr));
  // Currency counts ten-thousandths, so 25000 is 2.5.
  EXPECT_EQ(valueJson(Variant(Variant::Currency{25000})), Json(2.5));
  // A lone byte E4 is not valid UTF-8 and is read in the code page, while the UTF-8 text on the
  // next line passes unchanged; both must give the same JSON.
  EXPECT_EQ(valueJson(Variant("\xe4")), Json("ä"));  // panel text in its code page
  EXPECT_EQ(valueJson(Variant("ä")), Json("ä"));
}

// The script sets b before a, yet the dump lists a first. 70000 does not fit 16 bits and so
// becomes type 3, a Long. A variable that does not exist dumps like an empty one, with type 0 and
// null.
TEST(Dumps, VarsSortedWithTypeCodes) {
  CopiedPanel panel;
  MemoryDriver& driver = *panel.driver;
  EXPECT_EQ(dumped(driver,
                   "set b = null\nset a = empty\nset c = true\nset d = 70000\ndump vars\n"
                   "dump var missing\n"),
            R"({"vars":{"a":{"type":0,"value":null},"b":{"type":1,"value":null},)"
            R"("c":{"type":11,"value":true},"d":{"type":3,"value":70000}}})"
            "\n"
            R"({"var":"missing","type":0,"value":null})"
            "\n");
}

// The file is written with a forward slash and asked for with a backslash, as panel programs name
// it. The dump repeats the name as the script wrote it, and a missing file gives `exists` false
// with empty text while the script still ends with kAllHeld.
TEST(Dumps, FileResolvedAsThePanelDoesWithItsBytes) {
  CopiedPanel panel;
  MemoryDriver& driver = *panel.driver;
  disk_test::writeFile(panel.folder / "Parameter/Program.ini", "[Password1]\r\nWord=a\r\n");
  EXPECT_EQ(dumped(driver, "dump file Parameter\\Program.ini\ndump file Parameter\\None.ini\n"),
            R"({"file":"Parameter\\Program.ini","exists":true,"text":"[Password1]\r\nWord=a\r\n"})"
            "\n"
            R"({"file":"Parameter\\None.ini","exists":false,"text":""})"
            "\n");
}

// `line` decides that the four geometry values are printed as x1 to y2 and not as a box. Whole
// floats keep their ".0", and the flags, which the test leaves alone, print as true.
TEST(Dumps, LinesGiveTheirEnds) {
  ElementInspection in;
  in.name = "HoLinie";
  in.index = 0;
  in.line = true;
  in.geometry = {Variant(165.0f), Variant(2940.0f), Variant(19020.0f), Variant(2940.0f)};
  EXPECT_EQ(printed(toJson(in)),
            R"({"element":"HoLinie","index":0,"x1":165.0,"y1":2940.0,"x2":19020.0,"y2":2940.0,)"
            R"("enabled":true,"visible":true})");
}

TEST(Dumps, ElementsTellWhatTheyHave) {
  CopiedPanel panel;
  MemoryDriver& driver = *panel.driver;
  // Each dump is one line, so two reads separate the key's JSON from the heading's.
  std::istringstream lines(
      dumped(driver, "start\ndump element Tastatur 1\ndump element Überschrift\n"));
  std::string key, text;
  std::getline(lines, key);
  std::getline(lines, text);
  const auto k = nlohmann::json::parse(key);
  EXPECT_EQ(k["index"], 1);
  for (const char* member : {"left", "top", "width", "height", "picture", "fontSize"})
    EXPECT_TRUE(k.contains(member)) << member;
  // Members an element does not have must be absent, not null, so that an expectation on them
  // finds no field.
  for (const char* member : {"caption", "text", "fontClass", "x1"})
    EXPECT_FALSE(k.contains(member)) << member;
  const auto t = nlohmann::json::parse(text);
  // The heading was asked for without an index, and the dump says so with null.
  EXPECT_EQ(t["index"], nullptr);
  EXPECT_EQ(t["text"], "@Orlenta.0");
  EXPECT_TRUE(t.contains("fontClass"));
  EXPECT_FALSE(t.contains("picture"));
}

// A flag the screen does not know (its reading failed or has not come) is "unknown", whatever
// the table holds for it.
TEST(Dumps, StateNeverHoldsAPasswordAndTellsFlagsNotKnown) {
  InstanceState s;
  s.Passwort(2) = "geheim-2";
  s.TastaturFreigabe(2) = kTrue;
  // Level 1 knows only its keyboard flag, level 2 all its flags, level 3 all but the keyboard
  // flag, and levels 4 and 5 are left as they start, with none known. The keyboard row is
  // therefore false, true and three times unknown; the `Schluessel1Freigabe` row is unknown,
  // false, false, unknown, unknown.
  s.known(1) = kKeyboardValue;
  s.known(2) = kAllLevelValues;
  s.known(3) = kAllLevelValues & ~kKeyboardValue;
  ResolutionValues r;
  r.FaktorX = 0.8f;
  const Json j = toJson(StateInspection(s, r));
  // Searches for the beginning of the password, so that a shortened one would be found too.
  EXPECT_EQ(printed(j).find("geheim"), std::string::npos);
  EXPECT_EQ(j["TastaturFreigabe"], Json({false, true, "unknown", "unknown", "unknown"}));
  EXPECT_EQ(j["Schluessel1Freigabe"], Json({"unknown", false, false, "unknown", "unknown"}));
  EXPECT_EQ(j["FaktorX"], 0.8);
  EXPECT_EQ(j["TastenFarben"].size(), 11u);
  EXPECT_EQ(j["FussTasten"][0], Json({{"Bild", ""}, {"Belegt", false}}));
}

TEST(Dumps, ReportsAndMessagesSinceTheStart) {
  CopiedPanel panel;
  MemoryDriver& driver = *panel.driver;
  // The report is put straight into the runtime's record, so the script needs neither a control
  // nor a real fault. Messages are kept apart from reports and stay empty.
  runtime::ReceivedReports& received = driver.runtime().received;
  received.add({53, "File not found", "XOrlenta", "###U:###x", true});
  received.closed = 1;
  EXPECT_EQ(dumped(driver, "dump messages\ndump reports\n"),
            R"({"messages":[]})"
            "\n"
            R"({"reports":[{"number":53.0,"description":"File not found","source":"XOrlenta",)"
            R"("text":"###U:###x","created":true}],"closed":1})"
            "\n");
}

// Where the latest save stands once the dump has waited for the writer: none before the
// first, one that stands with its copies, one whose journal write failed.
struct SaveCase {
  const char* name;
  const char* before;  // the steps before OK
  // The whole JSON line that the second `dump save` must print.
  const char* dumped;
};
class SaveDump : public ::testing::TestWithParam<SaveCase> {};

// The first dump comes before the start and shows that no save has taken place. The row's steps
// stand directly before the touches, because an armed fault hits the next matching call and an
// earlier write could use it up.
TEST_P(SaveDump, GivesTheLatestSavesStep) {
  CopiedPanel panel(ORLENTA_SOURCE_DIR "/panel");
  const std::string script = std::string("dump save\npermit yes\nstart\nshow\n") +
                             GetParam().before + "touch Tastatur 1\ntouch Fußzeile 10\ndump save\n";
  EXPECT_EQ(dumped(*panel.driver, script),
            std::string(R"({"step":null,"saving":false})") + "\n" + GetParam().dumped + "\n");
}

// A failed save is finished as well, so `saving` is false in both rows. The script still ends with
// kAllHeld, because the failure shows only in the dump and no expectation was broken.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, SaveDump,
    ::testing::Values(SaveCase{"Copied", "", R"({"step":"copies written","saving":false})"},
                      SaveCase{"JournalFailed", "fail write Parameter\\Variables.journal\n",
                               R"({"step":"failed","saving":false})"}),
    table_test::rowName);

}  // namespace
}  // namespace orlenta::script
