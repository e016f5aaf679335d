// The session scripts of tests/scripts, run through the headless driver: each runs on the
// panel folder named after it in tests/scripts/panels, or on the sample folder, and holds
// every expectation.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "base/tests/row_name.h"
#include "base/tests/test_folders.h"
#include "script/runner.h"
#include "script/tests/copied_panel.h"

namespace orlenta::script {
namespace {

namespace fs = std::filesystem;

const fs::path kScripts = fs::path(ORLENTA_SOURCE_DIR) / "tests" / "scripts";

std::vector<std::string> sessionScripts() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kScripts))
    if (entry.path().extension() == ".txt") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

class SessionScript : public testing::TestWithParam<std::string> {};

TEST_P(SessionScript, HoldsEveryExpectation) {
  const fs::path own = kScripts / "panels" / GetParam();
  CopiedPanel panel(fs::exists(own) ? own : kScripts / "panels" / "sample");
  std::ostringstream out, err;
  const int status =
      runScript(disk_test::readFile(kScripts / (GetParam() + ".txt")), *panel.driver, out, err);
  EXPECT_EQ(status, kAllHeld) << err.str();
}

// The messages name the folder's full path, which only the test knows beforehand.
TEST(SessionScripts, MissingDisplayConfigShowsOneMessageAboutTheFilePerShowing) {
  CopiedPanel panel(kScripts / "panels" / "missing-display-config");
  std::ostringstream out, err;
  ASSERT_EQ(
      runScript("set Ch-1.intern<.passwort> = 3\nstart\nshow\nshow\n", *panel.driver, out, err),
      kAllHeld)
      << err.str();
  const std::string root = panel.folder.path();
  const std::string f3 =
      "Section [Footer] or Entry 'F3' in file '" + root + "/Orlenta/Orlenta.ini' not found";
  const auto& shown = panel.driver->shownMessages();
  EXPECT_EQ(std::count(shown.begin(), shown.end(), f3), 2);
  EXPECT_EQ(shown.at(0), f3);
  EXPECT_EQ(shown.at(1), "Picture '" + root + "/SoftKey_1280.gif' can not be loaded !");
}

// The headless host saves as the panel does: after the script's OK (and before the control
// ends, which would save again) the folder's variable file or its journal, Program.ini and the
// audit hold the change.
TEST(SessionScripts, HeadlessOkWritesTheFilesTheJournalAndTheAudit) {
  CopiedPanel panel(kScripts / "panels" / "sample");
  std::string script = disk_test::readFile(kScripts / "change-password-and-save.txt");
  ASSERT_TRUE(script.ends_with("\nterminate\n"));
  script.resize(script.size() - std::string("terminate\n").size());
  std::ostringstream out, err;
  ASSERT_EQ(runScript(script, *panel.driver, out, err), kAllHeld) << err.str();
  const std::string variables = panel.read("Parameter/Variables.txt") +
                                (fs::exists(panel.folder / "Parameter/Variables.journal")
                                     ? panel.read("Parameter/Variables.journal")
                                     : std::string());
  EXPECT_NE(variables.find("parameter<.pass_3_schl_1>"), std::string::npos) << variables;
  EXPECT_NE(panel.read("Parameter/Program.ini").find("[Password2]\r\nWord=neu5\r\n"),
            std::string::npos);
  const std::string audit = panel.read("Log/Audit.log");
  EXPECT_NE(audit.find("parameter<.pass_3_schl_1>\t-\tBoolean True"), std::string::npos) << audit;
  EXPECT_NE(audit.find("parameter<.pass_2>\tchanged"), std::string::npos) << audit;
}

INSTANTIATE_TEST_SUITE_P(Scripts, SessionScript, testing::ValuesIn(sessionScripts()),
                         table_test::rowName);

}  // namespace
}  // namespace orlenta::script
