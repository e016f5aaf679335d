// An application's own process variables as the master of a save, on a panel folder: the
// save's intent is in the journal before the application is asked to write, and Program.ini
// and the audit follow only the outcome; a write it refuses leaves both without the save.

#include <gtest/gtest.h>

#include <orlenta/process_variables.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "base/tests/test_folders.h"
#include "tests/disk_panel.h"

namespace orlenta::proof {
namespace {

namespace fs = std::filesystem;
using disk_test::readFile;

// Level 2's password in the application; what the folder holds when each write comes.
class Recording : public ProcessVariables {
 public:
  explicit Recording(std::string folder) : folder_(std::move(folder)) {}
  bool holds(const std::string& name) const override { return name == "parameter<.pass_2>"; }
  std::optional<ProcessValue> value(const std::string&) override { return password; }
  bool write(const std::vector<std::pair<std::string, ProcessValue>>& values,
             std::string& why) override {
    journalAtWrite = readFile(folder_ + "/Parameter/Variables.journal");
    iniAtWrite = readFile(folder_ + "/Parameter/Program.ini");
    if (refuse) {
      why = "driver refused";
      return false;
    }
    password = std::get<std::string>(values.at(0).second);
    return true;
  }

  std::string password = "plc2";
  bool refuse = false;
  std::string journalAtWrite;
  std::string iniAtWrite;

 private:
  std::string folder_;
};

class ApplicationMaster : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(ORLENTA_SOURCE_DIR "/panel", folder.path(), fs::copy_options::recursive);
    own = std::make_shared<Recording>(folder.path());
  }
  // The operator's new password of level 2, and OK; then what the save came to.
  void saveLevel2(DiskPanel& p, const std::string& text) {
    p.session.event([&] { p.site->label("PasswortAusgabe", 2).touch(); });
    p.session.event([&] {
      for (int i = 0; i < 10; ++i) p.site->key("PseudoTaste").keyPress(8);
      for (char c : text) p.site->key("PseudoTaste").keyPress(static_cast<int16_t>(c));
      p.site->key("PseudoTaste").keyPress(13);
    });
    p.session.event([&] { p.site->footer->touch(10); });
    ASSERT_TRUE(p.session.settleController());
  }
  std::string ini() const { return readFile(folder / "Parameter/Program.ini"); }

  disk_test::TempFolder folder;
  std::shared_ptr<Recording> own;
};

TEST_F(ApplicationMaster, TheIntentIsJournaledBeforeTheWriteAndTheCopiesFollowTheOutcome) {
  DiskPanel p(folder.path(), own);
  EXPECT_EQ(p.control->state().Passwort(2), "plc2");
  saveLevel2(p, "neu2");
  EXPECT_EQ(own->password, "neu2");
  EXPECT_NE(own->journalAtWrite.find("=intent "), std::string::npos) << own->journalAtWrite;
  EXPECT_EQ(own->journalAtWrite.find("=outcome "), std::string::npos) << own->journalAtWrite;
  EXPECT_EQ(own->iniAtWrite.find("Word=neu2"), std::string::npos);
  EXPECT_NE(ini().find("[Password2]\r\nWord=neu2\r\n"), std::string::npos) << ini();
  EXPECT_NE(readFile(folder / "Log/Audit.log").find("parameter<.pass_2>\tchanged"),
            std::string::npos);
  EXPECT_EQ(readFile(folder / "Parameter/Variables.txt").find("neu2"), std::string::npos);
}

TEST_F(ApplicationMaster, AWriteTheApplicationRefusesLeavesProgramIniAndTheAuditWithoutIt) {
  own->refuse = true;
  DiskPanel p(folder.path(), own);
  saveLevel2(p, "neu2");
  EXPECT_EQ(own->password, "plc2");
  EXPECT_EQ(ini().find("neu2"), std::string::npos) << ini();
  EXPECT_EQ(ini().find("Word=plc2"), std::string::npos) << "no key of a save it refused";
  EXPECT_EQ(readFile(folder / "Log/Audit.log").find("pass_2>"), std::string::npos);
  EXPECT_NE(readFile(folder / "Log/ErrMessages.log").find("driver refused"), std::string::npos);
}

TEST_F(ApplicationMaster, AFolderWithAControllerMapAsWellIsRefused) {
  fs::copy(folder / "Parameter/Modbus.ini.example", folder / "Parameter/Modbus.ini");
  try {
    runtime::PanelRuntime rt(folder.path(), nullptr, own);
    FAIL() << "opened";
  } catch (const Failure& f) {
    EXPECT_NE(f.description().find("one master at a time"), std::string::npos) << f.description();
  }
}

}  // namespace
}  // namespace orlenta::proof
