// The levels' settings without a screen: read as the screen reads them, saved through the
// screen's save (the file store or the controller first, Program.ini, the audit with the
// operator), judged by the same password policy, every outcome told to the handler.

#include <gtest/gtest.h>

#include <orlenta/panel.h>

#include <string>
#include <vector>

#include "tests/controller_panel.h"

namespace orlenta {
namespace {

using proof::Client;
using proof::ControllerFolder;
using proof::ControllerProcess;
using proof::kExampleMap;
using proof::kSampleValues;
using proof::mapFor;
namespace fs = std::filesystem;
using disk_test::readFile;
using disk_test::writeFile;

bool holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class LevelSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(ORLENTA_SOURCE_DIR "/panel", folder.path(), fs::copy_options::recursive);
  }
  void open() {
    panel = std::make_unique<Panel>(folder.path());
    ASSERT_TRUE(panel->isValid()) << panel->errorString();
    panel->setSaveHandler([this](const SaveOutcome& o) { outcomes.push_back(o); });
  }
  std::string programIni() const { return readFile(folder / "Parameter/Program.ini"); }
  std::string audit() const { return readFile(folder / "Log/Audit.log"); }
  void setPolicy(const std::string& section) {
    const std::string ini = folder / "Orlenta/Orlenta.ini";
    writeFile(ini, readFile(ini) + section);
  }

  disk_test::TempFolder folder;
  std::unique_ptr<Panel> panel;
  std::vector<SaveOutcome> outcomes;
};

TEST_F(LevelSettingsTest, ASavedSetStandsInTheVariablesProgramIniAndTheAuditWithItsOperator) {
  open();
  LevelTable levels = panel->levels();
  EXPECT_EQ(levels[1].password, "2222");
  EXPECT_EQ(levels[1].keySwitch1, true);
  EXPECT_EQ(levels[1].keySwitch2, false);
  levels[1].password = "Gr\xc3\xbcn 2";  // UTF-8, the panel's code page holds it
  levels[1].keySwitch2 = true;
  ASSERT_TRUE(panel->saveLevels(levels, "Anna M")) << panel->errorString();
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_TRUE(outcomes[0].saved);
  EXPECT_EQ(outcomes[0].failure, "");

  const std::string ini = programIni();
  EXPECT_TRUE(holds(ini, "[Password2]\r\nWord=Gr\xfcn 2\r\n")) << ini;
  EXPECT_TRUE(holds(ini, "Key2=true")) << ini;
  const std::string log = audit();
  EXPECT_TRUE(holds(log, "parameter<.pass_2>\tchanged\toperator=Anna M")) << log;
  EXPECT_TRUE(holds(log, "parameter<.pass_2_schl_2>")) << log;
  EXPECT_FALSE(holds(log, "Gr")) << "a password is never audited by its value";
  EXPECT_FALSE(holds(log, "pass_1")) << "levels saved unchanged are no change";

  panel.reset();
  Panel again(folder.path());
  const LevelTable read = again.levels();
  EXPECT_EQ(read[1].password, "Gr\xc3\xbcn 2");
  EXPECT_EQ(read[1].keySwitch2, true);
}

// An empty value is one the application does not know: its variable and key stay as they are.
TEST_F(LevelSettingsTest, AValueLeftEmptyIsNeverWritten) {
  writeFile(folder / "Parameter/Program.ini", "[Password1]\r\nWord=elsewhere\r\nKey3=true\r\n");
  open();
  LevelTable levels;
  levels[2].keyboard = false;
  ASSERT_TRUE(panel->saveLevels(levels, "")) << panel->errorString();
  const std::string ini = programIni();
  EXPECT_TRUE(holds(ini, "[Password1]\r\nWord=elsewhere\r\nKey3=true\r\n")) << ini;
  EXPECT_TRUE(holds(ini, "[Password3]\r\nKeyboard=false\r\n")) << ini;
  EXPECT_FALSE(holds(ini, "Word=3333")) << ini;
  const LevelTable read = panel->levels();
  EXPECT_EQ(read[0].password, "1111");
  EXPECT_EQ(read[2].keyboard, false);
}

// The display configuration's policy, as the screen applies it when an entry ends: only a
// new password is judged; one refused saves nothing of the set.
TEST_F(LevelSettingsTest, TheScreensPasswordPolicyRefusesANewPasswordAndSavesNothing) {
  setPolicy("[Passwords]\r\nMinLength=5\r\nDistinct=TRUE\r\n");
  open();
  const LevelTable before = panel->levels();
  struct Case {
    const char* name;
    int level;
    std::string password;
    const char* says;
  };
  const Case refused[] = {
      {"too short", 2, "abcd", "mindestens 5"},  // the panel's language
      {"another level's", 3, "1111x", nullptr},
      {"a line break", 2, "abc\r\ndef", "control character"},
      {"outside the code page", 2, "\xe2\x82\xac\xe2\x98\x83xxxx", "code page"},
  };
  for (const Case& c : refused) {
    LevelTable levels = before;
    levels[0].password = "1111x";
    levels[static_cast<size_t>(c.level - 1)].password = c.password;
    levels[4].keyboard = !*before[4].keyboard;
    EXPECT_FALSE(panel->saveLevels(levels, "")) << c.name;
    if (c.says != nullptr) {
      EXPECT_TRUE(holds(panel->errorString(), c.says)) << c.name << ": " << panel->errorString();
    }
  }
  EXPECT_TRUE(holds(panel->errorString(), "evel 2")) << panel->errorString();
  EXPECT_TRUE(outcomes.empty());
  EXPECT_FALSE(fs::exists(folder / "Parameter/Program.ini"));
  EXPECT_EQ(panel->levels()[4].keyboard, before[4].keyboard);

  // The sample's four-digit passwords stand as they are: unchanged, they are not judged.
  LevelTable levels = before;
  levels[1].password = "abcdef";
  EXPECT_TRUE(panel->saveLevels(levels, "")) << panel->errorString();
}

TEST_F(LevelSettingsTest, ACommittedSaveWhoseProgramIniFailsIsToldWithWhy) {
  fs::create_directory(folder / "Parameter/Program.ini");
  open();
  LevelTable levels = panel->levels();
  levels[0].password = "neu";
  EXPECT_FALSE(panel->saveLevels(levels, ""));
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_TRUE(outcomes[0].saved);
  EXPECT_TRUE(holds(outcomes[0].failure, "Program.ini")) << outcomes[0].failure;
  EXPECT_EQ(panel->errorString(), outcomes[0].failure);
  EXPECT_EQ(panel->levels()[0].password, "neu");  // the journal holds it: it stands
}

// A handler that throws is the application's fault: reported, and the save stands.
TEST_F(LevelSettingsTest, AHandlerThatThrowsIsReportedAndTheSaveStands) {
  open();
  panel->setSaveHandler([](const SaveOutcome&) { throw std::runtime_error("handler broke"); });
  LevelTable levels = panel->levels();
  levels[3].keySwitch3 = true;
  EXPECT_TRUE(panel->saveLevels(levels, "")) << panel->errorString();
  EXPECT_TRUE(holds(readFile(folder / "Log/ErrMessages.log"), "handler broke"));
}

// With a controller the save writes it first, and Program.ini only what it took; a controller
// that is gone fails the save, which the handler hears, and writes no key.
TEST(LevelSettingsControllerTest, TheControllerIsWrittenFirstAndALostOneFailsTheSave) {
  ControllerProcess controller(kExampleMap, kSampleValues);
  ControllerFolder f(mapFor(controller.port()));
  // Set before the panel's first scan, which levels() waits for.
  Client(controller.port()).setPassword(4, "plc4");
  Panel panel(f.folder.path());
  ASSERT_TRUE(panel.isValid()) << panel.errorString();
  std::vector<SaveOutcome> outcomes;
  panel.setSaveHandler([&](const SaveOutcome& o) { outcomes.push_back(o); });
  LevelTable levels = panel.levels();
  EXPECT_EQ(levels[3].password, "plc4");  // the controller's, not the file's
  levels[1].password = "geheim";
  ASSERT_TRUE(panel.saveLevels(levels, "Ben")) << panel.errorString();
  EXPECT_EQ(Client(controller.port()).password(2), "geheim");
  EXPECT_TRUE(holds(readFile(f.folder / "Parameter/Program.ini"), "Word=geheim"));
  EXPECT_TRUE(holds(f.audit(), "parameter<.pass_2>\tchanged\toperator=Ben")) << f.audit();

  controller.kill();
  levels[1].password = "lost";
  EXPECT_FALSE(panel.saveLevels(levels, "Ben"));
  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_TRUE(outcomes[0].saved);
  EXPECT_FALSE(outcomes[1].saved);
  EXPECT_FALSE(outcomes[1].failure.empty());
  EXPECT_FALSE(holds(readFile(f.folder / "Parameter/Program.ini"), "Word=lost"));
  EXPECT_FALSE(panel.controllerOnline());
}

}  // namespace
}  // namespace orlenta
