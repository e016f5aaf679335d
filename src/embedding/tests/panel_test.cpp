// The panel folder without a screen: the level the screen starts with, kept in the folder.

#include <gtest/gtest.h>

#include <orlenta/panel.h>
#include <orlenta/version.h>
#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

#include "base/tests/test_folders.h"
#include "tests/controller_process.h"

namespace orlenta {
namespace {

namespace fs = std::filesystem;

class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(ORLENTA_SOURCE_DIR "/panel", folder.path(), fs::copy_options::recursive);
  }
  disk_test::TempFolder folder;
};

TEST_F(PanelTest, TheLevelIsSavedForTheNextStartAndOnlyOneToFive) {
  {
    Panel panel(folder.path());
    ASSERT_TRUE(panel.isValid()) << panel.errorString();
    EXPECT_TRUE(panel.controllerOnline());
    for (int refused : {0, 6, -1}) EXPECT_FALSE(panel.setLevel(refused)) << refused;
    EXPECT_TRUE(panel.setLevel(4));
    EXPECT_EQ(panel.level(), 4);
  }
  Panel again(folder.path());
  EXPECT_EQ(again.level(), 4);
}

TEST_F(PanelTest, AFolderInUseOrMissingGivesAnInvalidPanelThatSaysWhy) {
  Panel first(folder.path());
  ASSERT_TRUE(first.isValid());
  Panel second(folder.path());
  EXPECT_FALSE(second.isValid());
  EXPECT_FALSE(second.errorString().empty());
  EXPECT_EQ(second.level(), 0);

  Panel missing(folder.path() + "/missing");
  EXPECT_FALSE(missing.isValid());
  EXPECT_NE(missing.errorString().find("missing"), std::string::npos) << missing.errorString();
}

// The controller's thread runs without a screen as well: a controller that nothing answers
// for is not online, once the thread has tried it.
TEST_F(PanelTest, AControllerThatDoesNotAnswerIsNotOnline) {
  const std::string map = disk_test::readFile(folder / "Parameter/Modbus.ini.example");
  disk_test::writeFile(folder / "Parameter/Modbus.ini",
                       std::regex_replace(map, std::regex("Port=5020"),
                                          "Port=" + std::to_string(proof::unusedPort())));
  Panel panel(folder.path());
  ASSERT_TRUE(panel.isValid()) << panel.errorString();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (panel.controllerOnline() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(panel.controllerOnline());
  EXPECT_TRUE(panel.setLevel(2));  // the level is no variable of the controller's
}

TEST(VersionTest, TheVersionHeaderNamesThisRelease) {
  EXPECT_GE(ORLENTA_VERSION, ORLENTA_VERSION_CHECK(2, 0, 0));
  EXPECT_EQ(std::string(ORLENTA_VERSION_STRING), std::to_string(ORLENTA_VERSION_MAJOR) + "." +
                                                     std::to_string(ORLENTA_VERSION_MINOR) + "." +
                                                     std::to_string(ORLENTA_VERSION_PATCH));
}

}  // namespace
}  // namespace orlenta
