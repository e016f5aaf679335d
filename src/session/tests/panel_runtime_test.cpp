// A panel folder's runtime: its start loads the variables and the controller's map or refuses
// them, its journal is folded as it grows.

#include "session/panel_runtime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "base/failure.h"
#include "base/tests/test_folders.h"
#include "runtime/files/tests/panel_folder_fixture.h"
#include "runtime/variables/variable_journal.h"

namespace orlenta::runtime {
namespace {

using disk_test::savedAndWritten;

// A whole last record that fails its checksum is no cut a kill leaves: it is dropped as one,
// reported, and the journal kept beside it as it was.
TEST_F(TempFolder, ADamagedLastRecordIsToldAndTheJournalKept) {
  write("Parameter/Variables.txt", "String x = \"old\"\n");
  std::string damaged = journalRecord("String x = \"new\"\n");
  damaged[damaged.find("new")] = 'm';
  write("Parameter/Variables.journal", damaged);
  {
    PanelRuntime rt(root.string());
    EXPECT_EQ(rt.variables->GetValue("x"), Variant("old"));
  }
  const std::string log = disk_test::readFile(root / "Log/ErrMessages.log");
  EXPECT_NE(log.find("byte 0: its last record fails its checksum"), std::string::npos) << log;
  EXPECT_EQ(log.find("mew"), std::string::npos) << "no value in a report";
  EXPECT_EQ(disk_test::readFile(root / "Parameter/Variables.journal.damaged"), damaged);
}

TEST_F(TempFolder, RuntimeLoadsItsVariablesAndRefusesAnUnreadableFile) {
  write("Parameter/Variables.txt",
        "Integer Ch-1.intern<.passwort> = 3\nString Ch-1.intern<.sprache> = \"en\"\n");
  {
    PanelRuntime rt(root.string());
    EXPECT_EQ(toInteger(rt.variables->GetValue("Ch-1.intern<.passwort>")), 3);
    EXPECT_EQ(rt.language(), "en");
    rt.variables->SetValue("x", Variant("y"));
    EXPECT_TRUE(savedAndWritten(rt));
  }
  write("Parameter/Variables.txt", "garbage\n");
  EXPECT_THROW(PanelRuntime rt(root.string()), Failure);
  std::ifstream in(root / "Parameter/Variables.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "garbage\n");
  EXPECT_THROW(PanelRuntime rt((root / "nothing").string()), Failure);
}

// The stop folds the journal only once it has grown larger than the variable file, as a start
// would; an idle moment folds it from an eighth of the file on, so that a start after an
// unclean stop has little to lay over the file.
TEST_F(TempFolder, TheJournalIsFoldedWhenIdleFromAnEighthOfTheFileAndAtTheStopPastTheFile) {
  const std::string file = "Integer Ch-1.intern<.passwort> = 3\nString plant<.big> = \"" +
                           std::string(600000, 'p') + "\"\n";
  write("Parameter/Variables.txt", file);
  auto read = [&](const char* rel) {
    std::ifstream in(root / rel);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string tenth(100000, 't');
  {
    PanelRuntime rt(root.string());
    rt.variables->SetValue("x", Variant("y"));
    EXPECT_TRUE(savedAndWritten(rt));
    EXPECT_FALSE(rt.foldIfDue());
    rt.variables->SetValue("x", Variant(tenth));
    EXPECT_TRUE(savedAndWritten(rt));
  }
  EXPECT_EQ(read("Parameter/Variables.txt"), file);
  EXPECT_NE(read("Parameter/Variables.journal").find(tenth), std::string::npos);
  {
    PanelRuntime rt(root.string());
    EXPECT_EQ(rt.variables->GetValue("x"), Variant(tenth));
    EXPECT_TRUE(rt.foldIfDue());
    EXPECT_TRUE(rt.settle(std::chrono::seconds(10)));
    EXPECT_NE(read("Parameter/Variables.txt").find(tenth), std::string::npos);
    EXPECT_EQ(read("Parameter/Variables.journal"), "");
    for (const char* end : {"c", "d"}) {
      rt.variables->SetValue("plant<.big>", Variant(std::string(700000, 'p') + end));
      EXPECT_TRUE(savedAndWritten(rt));
    }
  }
  EXPECT_NE(read("Parameter/Variables.txt").find(std::string(700000, 'p') + "d"),
            std::string::npos);
  EXPECT_EQ(read("Parameter/Variables.journal"), "");
}

TEST(ModbusMap, AMapWithFindingsStopsThePanelNamingFileAndLine) {
  disk_test::TempFolder f;
  std::filesystem::create_directories(f / "Parameter");
  disk_test::writeFile(f / "Parameter/Modbus.ini", "[Connection]\nHost=127.0.0.1\nPort=x\n");
  try {
    PanelRuntime rt(f.path());
    FAIL() << "the panel started";
  } catch (const Failure& e) {
    EXPECT_NE(e.description().find("Modbus.ini:3: Port must be a number"), std::string::npos)
        << e.description();
  }
  // Without a map the panel runs on its file store alone.
  std::filesystem::remove(f / "Parameter/Modbus.ini");
  EXPECT_EQ(PanelRuntime(f.path()).controller, nullptr);
}

}  // namespace
}  // namespace orlenta::runtime
