// The audit of a panel's saves: what the control sets is audited, a kill between the commit and
// the copies is caught up at the next start, the operator is named, an unwritable audit file
// never stops a save.

#include <gtest/gtest.h>

#include <filesystem>

#include "base/tests/test_folders.h"
#include "base/variable_names.h"
#include "runtime/files/confined_folder.h"
#include "runtime/reports/audit_reader.h"
#include "runtime/variables/variable_journal.h"
#include "session/panel_runtime.h"

namespace orlenta::runtime {
namespace {

using disk_test::linesOf;
using disk_test::readFile;
using disk_test::TempFolder;

TEST(AuditTest, APanelAuditsWhatTheControlSetsAndNotTheHostsOwnWrites) {
  TempFolder folder;
  std::filesystem::create_directory(folder / "Parameter");
  PanelRuntime rt(folder.path());
  rt.variables->assign(vars::kPasswortStufe, Variant(int16_t{2}));  // the host's own
  rt.objects.createVariableAccess()->SetValue(vars::tastatur(1), Variant::boolean(true));
  EXPECT_TRUE(disk_test::savedAndWritten(rt));
  const std::vector<std::string> lines = linesOf(readFile(folder / "Log/Audit.log"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("\t\t2\tparameter<.pass_1_tast>\t-\tBoolean True"), std::string::npos)
      << lines[0];
}

// A panel in a folder of its own, killed (in effect) after its save was committed but before
// its copies: the journal holds the save, Program.ini and the audit file are put back as the
// kill left them.
class KilledBeforeTheCopies : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(folder / "Parameter");
    std::filesystem::create_directory(folder / "Log");
    disk_test::writeFile(programIni(), kIniBefore);
  }
  // One change of each kind and the control's write of Program.ini, committed.
  void save() {
    PanelRuntime rt(folder.path());
    auto access = rt.objects.createVariableAccess();
    access->SetValue(vars::tastatur(1), Variant::boolean(true));
    access->SetValue(vars::passwort(2), Variant("new-secret"));
    rt.platform().files->replaceIniFile(programIni(), "ignored",
                                        {{"Password1", "Keyboard", "true"}});
    EXPECT_TRUE(disk_test::savedAndWritten(rt));
    journalLeft = readFile(journal());
  }
  // The folder as a kill between the commit and the copies left it.
  void asKilled() {
    disk_test::writeFile(journal(), journalLeft);
    disk_test::writeFile(programIni(), kIniBefore);
    std::filesystem::remove(folder / "Log/Audit.log");
  }
  std::string programIni() const { return folder / "Parameter/Program.ini"; }
  std::filesystem::path journal() const { return folder / "Parameter/Variables.journal"; }
  std::string audit() const {
    return std::filesystem::exists(folder / "Log/Audit.log") ? readFile(folder / "Log/Audit.log")
                                                             : "";
  }
  static constexpr const char* kIniBefore = "[Peer]\r\nA=1\r\n[Password1]\r\nKeyboard=false\r\n";
  TempFolder folder;
  std::string journalLeft;
};

TEST_F(KilledBeforeTheCopies, TheNextStartBringsProgramIniAndTheAuditUpToDateOnce) {
  save();
  const std::string written = audit();
  ASSERT_EQ(linesOf(written).size(), 2u) << written;
  EXPECT_EQ(readFile(programIni()), "[Peer]\r\nA=1\r\n[Password1]\r\nKeyboard=true\r\n");
  // The journal's record carries the keys and the audit lines, the password only as changed.
  const std::string part = readJournal(journalLeft).audit;
  EXPECT_NE(part.find("=set Password1]Keyboard=true\n"), std::string::npos) << part;
  EXPECT_NE(part.find("parameter<.pass_2>\tchanged\tchain=2:"), std::string::npos) << part;
  EXPECT_EQ(part.find("secret"), std::string::npos) << part;
  asKilled();
  { PanelRuntime again(folder.path()); }
  EXPECT_EQ(audit(), written);
  EXPECT_EQ(readFile(programIni()), "[Peer]\r\nA=1\r\n[Password1]\r\nKeyboard=true\r\n");
  // Started again before the journal was folded: nothing is appended twice.
  { PanelRuntime third(folder.path()); }
  EXPECT_EQ(audit(), written);
  EXPECT_EQ(readFile(journal()), journalLeft);
}

// A Program.ini that could not be written when the save was committed gets its keys once it can.
TEST_F(KilledBeforeTheCopies, AProgramIniThatCouldNotBeWrittenGetsTheKeysAtTheNextStart) {
  std::filesystem::remove(programIni());
  std::filesystem::create_directory(programIni());  // the copy fails
  save();
  EXPECT_EQ(linesOf(audit()).size(), 2u) << "the save stands: its audit is written";
  std::filesystem::remove(programIni());
  disk_test::writeFile(programIni(), kIniBefore);
  { PanelRuntime again(folder.path()); }
  EXPECT_EQ(readFile(programIni()), "[Peer]\r\nA=1\r\n[Password1]\r\nKeyboard=true\r\n");
  EXPECT_EQ(linesOf(audit()).size(), 2u) << audit();
}

// [Audit] Operator= names the variable of the logged-in operator: every record of the save
// ends in that name, the readable audit and older records without it read as before.
TEST(AuditTest, ThePanelRecordsTheOperatorTheDisplayConfigurationNames) {
  TempFolder folder;
  std::filesystem::create_directories(folder / "Parameter");
  std::filesystem::create_directories(folder / "Orlenta");
  disk_test::writeFile(
      folder / "Orlenta/Orlenta.ini",
      "[Footer]\r\nF3=Orlenta\\\r\n[Audit]\r\nOperator=Ch-1.intern<.benutzer>\r\n");
  PanelRuntime rt(folder.path());
  rt.variables->assign("Ch-1.intern<.benutzer>", Variant(std::string("M\xFCller\tA.")));
  auto access = rt.objects.createVariableAccess();
  access->SetValue(vars::tastatur(1), Variant::boolean(true));
  access->SetValue(vars::passwort(1), Variant("s3cret"));
  EXPECT_TRUE(disk_test::savedAndWritten(rt));
  const std::string text = readFile(folder / "Log/Audit.log");
  const std::vector<std::string> lines = disk_test::unchainedLinesOf(text);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].ends_with("\tBoolean True\toperator=M\xC3\xBCller\\tA.")) << lines[0];
  EXPECT_TRUE(lines[1].ends_with("\tchanged\toperator=M\xC3\xBCller\\tA.")) << lines[1];
  EXPECT_EQ(text.find("s3cret"), std::string::npos);
  const std::string readable =
      readableAudit(text + "2026-12-22T15:41:00.000002Z\t\t2\t" + "parameter<.pass_2>\tchanged\n");
  EXPECT_NE(readable.find("level ?, operator M\xC3\xBCller\tA.\n"), std::string::npos) << readable;
  EXPECT_NE(readable.find("level 2\n  parameter<.pass_2>: password changed\n"), std::string::npos)
      << readable;
}

// An audit file that cannot be written (a FIFO at its path) never keeps a save from being
// committed: it is reported once for its cause, and once it can be written it gets every
// committed save's records, once each. A save appends to the file and never rewrites it.
TEST(AuditTest, AnUnwritableAuditIsReportedOnceAndCaughtUpOnceItCanBeWritten) {
  TempFolder folder;
  std::filesystem::create_directories(folder / "Parameter");
  std::filesystem::create_directories(folder / "Log");
  const std::filesystem::path audit = folder / "Log/Audit.log";
  ASSERT_EQ(::mkfifo(audit.c_str(), 0600), 0);
  PanelRuntime rt(folder.path());
  auto access = rt.objects.createVariableAccess();
  for (int16_t level = 1; level <= 3; ++level) {
    access->SetValue(vars::tastatur(level), Variant::boolean(true));
    EXPECT_TRUE(disk_test::savedAndWritten(rt)) << "the save stands without its audit";
  }
  const std::string log = readFile(folder / "Log/ErrMessages.log");
  EXPECT_EQ(linesOf(log).size(), 1u) << log;
  EXPECT_NE(log.find(kNotRegular), std::string::npos) << log;

  std::filesystem::remove(audit);
  disk_test::writeFile(audit, "earlier\tline\n");
  access->SetValue(vars::tastatur(4), Variant::boolean(true));
  EXPECT_TRUE(disk_test::savedAndWritten(rt));
  const std::vector<std::string> lines = linesOf(readFile(audit));
  ASSERT_EQ(lines.size(), 5u) << readFile(audit);
  EXPECT_EQ(lines[0], "earlier\tline");
  for (int16_t level = 1; level <= 4; ++level)
    EXPECT_NE(lines[static_cast<size_t>(level)].find(vars::tastatur(level)), std::string::npos);
}

}  // namespace
}  // namespace orlenta::runtime
