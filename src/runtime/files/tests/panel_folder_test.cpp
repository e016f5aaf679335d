#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/failure.h"
#include "runtime/files/panel_folder.h"
#include "runtime/reports/error_log.h"
#include "base/tests/test_folders.h"
#include "runtime/variables/variable_journal.h"
#include "session/folder_services.h"
#include "session/panel_runtime.h"

namespace orlenta::runtime {
namespace {

namespace fs = std::filesystem;
using disk_test::savedAndWritten;

class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    root = disk_test::madeTemporaryFolder("orlenta-panel");
    fs::create_directories(root / "Standard");
    fs::create_directories(root / "Parameter");
    std::ofstream(root / "Standard" / "Empty_1280.gif") << "x";
  }
  void TearDown() override { fs::remove_all(root); }
  void write(const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; }
  fs::path root;
};

TEST_F(TempFolder, ResolvePathMatchesFoldersAndFilesWithoutRegardToCase) {
  PanelFolder folder(root.string() + "/");
  const std::pair<const char*, const char*> cases[] = {
      {"standard\\empty_1280.gif", "Standard/Empty_1280.gif"},
      {"STANDARD\\EMPTY_1280.GIF", "Standard/Empty_1280.gif"},
      {"Standard/Empty_1280.gif", "Standard/Empty_1280.gif"},
      {"standard\\new.ini", "Standard/new.ini"},
      {"Missing\\Sub\\File.txt", "Missing/Sub/File.txt"},
      {"Standard\\..\\Parameter\\.\\Program.ini", "Parameter/Program.ini"},
  };
  for (const auto& [name, expected] : cases)
    EXPECT_EQ(folder.resolve(name), (root / expected).string()) << name;
}

// Letter case is matched only inside: a folder behind a link that leads out is never listed.
TEST_F(TempFolder, ResolvePathMatchesCaseOnlyInsideThePanelFolder) {
  const fs::path outside = root.string() + "-outside";
  fs::create_directories(outside);
  std::ofstream(outside / "File.TXT") << "x";
  fs::create_symlink(outside, root / "Ext");
  fs::create_symlink("Standard", root / "Inside");
  PanelFolder folder(root.string());
  EXPECT_EQ(folder.resolve("ext\\file.txt"), (root / "Ext/file.txt").string());
  EXPECT_EQ(folder.resolve("inside\\empty_1280.GIF"), (root / "Inside/Empty_1280.gif").string());
  fs::remove_all(outside);
}

TEST_F(TempFolder, ResolvePathRefusesNamesOutsideThePanelFolder) {
  Faults faults;
  DiskFiles disk;
  VariableStore store(disk, (root / "v.txt").string(), faults);
  PanelFolder folder(root.string());
  FolderServices services(folder, store, faults);
  for (const std::string& name :
       {std::string("..\\..\\etc\\passwd"), std::string("/etc/passwd"),
        std::string("\\etc\\passwd"), std::string(".."), std::string("Standard\\..\\..\\x"),
        std::string("C:\\Windows\\win.ini"), std::string("a\0b", 3)}) {
    EXPECT_FALSE(folder.resolve(name)) << name;
    try {
      services.ResolvePath(name);
      ADD_FAILURE() << name;
    } catch (const Failure& f) {
      EXPECT_EQ(f.number(), err::kBadFileName);
    }
  }
}

TEST_F(TempFolder, QueryPermissionAnswersFromTheSetting) {
  Faults faults;
  DiskFiles disk;
  VariableStore store(disk, (root / "v.txt").string(), faults);
  PanelFolder folder(root.string());
  FolderServices services(folder, store, faults);
  EXPECT_FALSE(services.QueryPermission());
  store.assign(hostvars::kBearbeitungErlaubt, Variant::boolean(true));
  EXPECT_TRUE(services.QueryPermission());
  store.assign(hostvars::kBearbeitungErlaubt, Variant(int16_t{0}));
  EXPECT_FALSE(services.QueryPermission());
  faults.failNext("QueryPermission");
  EXPECT_THROW(services.QueryPermission(), Failure);
}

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

TEST_F(TempFolder, ErrorLogAppendsEveryReportAndCloses) {
  const std::string log = (root / "Log" / "ErrMessages.log").string();
  ReceivedReports received;
  Faults faults;
  DiskFiles disk(root.string());
  ErrorLog server(disk, log, received, faults, nullptr);
  server.ErrMessage(6, "Overflow", "XOrlenta", "###U:### ###B:false### ###F:0###WerteLesen", true);
  server.ErrMessage(53, "File not found", "PanelServices", "###U:###x", false);
  server.CloseMe();
  ASSERT_EQ(received.reports.size(), 2u);
  EXPECT_EQ(received.closed, 1);
  std::ifstream in(log);
  std::string first, second, third;
  std::getline(in, first);
  std::getline(in, second);
  std::getline(in, third);
  EXPECT_NE(first.find("number=6 description=\"Overflow\" source=\"XOrlenta\" "
                       "text=\"###U:### ###B:false### ###F:0###WerteLesen\" created=true"),
            std::string::npos)
      << first;
  EXPECT_NE(second.find("created=false"), std::string::npos);
  EXPECT_NE(third.find("CloseMe"), std::string::npos);
}

TEST(ErrorLog, UnwritableLogFailsTheCallAfterRecordingIt) {
  ReceivedReports received;
  Faults faults;
  DiskFiles disk;
  ErrorLog server(disk, "/proc/orlenta-no-such/log", received, faults, nullptr);
  EXPECT_THROW(server.ErrMessage(1, "d", "s", "t", true), Failure);
  EXPECT_EQ(received.reports.size(), 1u);
}

}  // namespace
}  // namespace orlenta::runtime
