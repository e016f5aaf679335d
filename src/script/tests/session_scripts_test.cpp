// The session scripts of tests/scripts, run through the headless driver: each runs on the
// panel folder named after it in tests/scripts/panels, or on the sample folder, and holds
// every expectation.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "runtime/tests/test_folders.h"
#include "script/memory_driver.h"
#include "script/runner.h"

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
  MemoryDriver driver;
  ASSERT_EQ(driver.loadPanel(fs::exists(own) ? own : kScripts / "panels" / "sample"), std::nullopt);
  std::ostringstream out, err;
  const int status =
      runScript(disk_test::readFile(kScripts / (GetParam() + ".txt")), driver, out, err);
  EXPECT_EQ(status, kAllHeld) << err.str();
}

// The messages name the folder's full path, which only the headless driver knows beforehand.
TEST(SessionScripts, MissingDisplayConfigShowsOneMessageAboutTheFilePerShowing) {
  MemoryDriver driver;
  ASSERT_EQ(driver.loadPanel(kScripts / "panels" / "missing-display-config"), std::nullopt);
  std::ostringstream out, err;
  ASSERT_EQ(runScript("set Ch-1.intern<.passwort> = 3\nstart\nshow\nshow\n", driver, out, err),
            kAllHeld)
      << err.str();
  const std::string f3 =
      "Section [Footer] or Entry 'F3' in file '/panel/Orlenta/Orlenta.ini' not found";
  const auto& shown = driver.platform().messages.shown;
  EXPECT_EQ(std::count(shown.begin(), shown.end(), f3), 2);
  EXPECT_EQ(shown.at(0), f3);
  EXPECT_EQ(shown.at(1), "Picture '/panel/SoftKey_1280.gif' can not be loaded !");
}

std::string testName(const testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Scripts, SessionScript, testing::ValuesIn(sessionScripts()), testName);

}  // namespace
}  // namespace orlenta::script
