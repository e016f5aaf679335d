#include "runtime/reports/audit_log.h"
#include "runtime/reports/audit_reader.h"
#include "runtime/reports/panel_name.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/variable_names.h"
#include "runtime/files/disk_files.h"
#include "base/tests/test_folders.h"
#include "runtime/variables/variable_journal.h"
#include "runtime/variables/variable_store.h"
#include "session/panel_runtime.h"

namespace orlenta::runtime {
namespace {

using disk_test::linesOf;
using disk_test::readFile;
using disk_test::TempFolder;

// The store as the host has it, and the audited access the control is given.
struct AuditedStore {
  explicit AuditedStore(const std::string& auditPath, AuditReporter report = {})
      : store(std::make_shared<VariableStore>(disk, "/nonexistent/Variables.txt", faults)),
        audited(
            store, [this](const std::string& n) { return store->find(n); }, disk, auditPath,
            report ? std::move(report) : [this](const Failure& f) { failures.push_back(f); }) {
    store->assign(vars::kAktuelleMaschine, Variant(int16_t{3}));
    store->assign(vars::kPasswortStufe, Variant(int16_t{4}));
    store->assign(vars::tastatur(2), Variant::boolean(false));
    store->assign(vars::passwort(2), Variant("old-secret"));
  }
  DiskFiles disk;
  Faults faults;
  std::shared_ptr<VariableStore> store;
  AuditedVariables audited;
  std::vector<Failure> failures;
};

// The lines a save of the changes kept so far gets.
std::vector<std::string> savedLines(AuditedStore& s) {
  return linesOf(auditLines(s.audited.groupOf(s.audited.takeChanges())));
}

TEST(AuditTest, OneSaveIsOneGroupOfTheChangesOnly) {
  TempFolder folder;
  AuditedStore s(folder / "Log/Audit.log");
  s.audited.SetValue(vars::tastatur(2), Variant::boolean(true));
  s.audited.SetValue(vars::tastatur(2), Variant::boolean(true));       // no change
  s.audited.SetValue(vars::schluessel(1, 1), Variant::boolean(true));  // new
  s.audited.SetValue(vars::passwort(2), Variant("new-secret"));
  s.audited.SetValue(vars::passwort(3), Variant(""));  // new, empty
  const std::vector<std::string> lines = savedLines(s);
  ASSERT_EQ(lines.size(), 4u);
  const std::string time = lines[0].substr(0, lines[0].find('\t'));
  EXPECT_EQ(time.size(), std::string("2026-12-22T15:40:01.123456Z").size());
  const std::string head = time + "\t3\t4\t";
  EXPECT_EQ(lines[0], head + "parameter<.pass_2_tast>\tBoolean False\tBoolean True");
  EXPECT_EQ(lines[1], head + "parameter<.pass_1_schl_1>\t-\tBoolean True");
  EXPECT_EQ(lines[2], head + "parameter<.pass_2>\tchanged");
  EXPECT_EQ(lines[3], head + "parameter<.pass_3>\tchanged");
  EXPECT_EQ(toText(*s.store->find(vars::passwort(2))), "new-secret");
  EXPECT_TRUE(s.audited.takeChanges().empty()) << "taken once";
}

TEST(AuditTest, NeverWritesAPassword) {
  TempFolder folder;
  AuditedStore s(folder / "Audit.log");
  s.audited.SetValue(vars::passwort(2), Variant("new-secret"));
  s.audited.SetValue(vars::passwort(5), Variant(int16_t{4711}));
  const std::string text = auditLines(s.audited.groupOf(s.audited.takeChanges()));
  for (const char* secret : {"secret", "4711"})
    EXPECT_EQ(text.find(secret), std::string::npos) << text;
  // An audit with nothing in it would pass the above: each change has its record.
  const std::vector<std::string> lines = linesOf(text);
  ASSERT_EQ(lines.size(), 2u) << text;
  EXPECT_TRUE(lines[0].ends_with("\tparameter<.pass_2>\tchanged")) << lines[0];
  EXPECT_TRUE(lines[1].ends_with("\tparameter<.pass_5>\tchanged")) << lines[1];
}

TEST(AuditTest, AFailingSetValueLeavesNoRecordAndStillFails) {
  TempFolder folder;
  AuditedStore s(folder / "Audit.log");
  s.faults.failNext("SetValue", vars::tastatur(2));
  EXPECT_THROW(s.audited.SetValue(vars::tastatur(2), Variant::boolean(true)), Failure);
  EXPECT_TRUE(s.audited.takeChanges().empty());
}

TEST(AuditTest, ReadsCurrentValuesWithoutTheStoresOperations) {
  TempFolder folder;
  AuditedStore s(folder / "Audit.log");
  s.faults.failAlways("GetValue");
  s.faults.recording = true;
  s.audited.SetValue(vars::tastatur(2), Variant::boolean(true));
  EXPECT_EQ(savedLines(s).size(), 1u);
  ASSERT_FALSE(s.faults.calls().empty());
  for (const Call& c : s.faults.calls()) EXPECT_NE(c.operation, "GetValue");
}

// Changes kept before a save takes them are one change each, from the first value to the
// last; one that came back to where it started is none.
TEST(AuditTest, ChangesBeforeASaveAreOneChangeEachFromTheFirstValueToTheLast) {
  TempFolder folder;
  AuditedStore s(folder / "Audit.log");
  s.audited.SetValue(vars::tastatur(2), Variant::boolean(true));
  s.audited.SetValue(vars::passwort(2), Variant("first"));
  s.audited.SetValue(vars::schluessel(1, 1), Variant::boolean(true));
  s.audited.SetValue(vars::passwort(2), Variant("second"));
  s.audited.SetValue(vars::schluessel(1, 1), Variant::boolean(false));  // back again
  s.audited.SetValue(vars::schluessel(1, 1), Variant::boolean(true));
  s.audited.SetValue(vars::tastatur(2), Variant::boolean(false));  // back to the saved value
  const std::vector<std::string> lines = savedLines(s);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].ends_with("\tparameter<.pass_2>\tchanged")) << lines[0];
  EXPECT_TRUE(lines[1].ends_with("\tparameter<.pass_1_schl_1>\t-\tBoolean True")) << lines[1];
}

TEST(AuditTest, NamesTheProcedureOfTheLatestChange) {
  TempFolder folder;
  AuditedStore s(folder / "Audit.log");
  std::string running = "WerteSchreiben";
  s.audited.procedure = [&] { return running; };
  s.audited.SetValue(vars::tastatur(2), Variant::boolean(true));
  EXPECT_EQ(s.audited.takeProcedure(), "WerteSchreiben");
  EXPECT_EQ(s.audited.takeProcedure(), "");
}

TEST(AuditTest, PasswordVariablesAreTheLevelPasswordsOnly) {
  struct Case {
    const char* name;
    bool password;
  } cases[] = {{"parameter<.pass_1>", true},       {"parameter<.pass_12>", true},
               {"parameter<.pass_1_tast>", false}, {"parameter<.pass_>", false},
               {"parameter<.pass_x>", false},      {"Ch-1.intern<.passwort>", false}};
  for (const Case& c : cases) EXPECT_EQ(isPasswordVariable(c.name), c.password) << c.name;
}

TEST(AuditTest, PrintsTheFileOneBlockPerSave) {
  const std::string file =
      "2026-12-22T15:40:01.000001Z\t3\t4\tparameter<.pass_2_tast>\tBoolean False\tBoolean True\n"
      "2026-12-22T15:40:01.000001Z\t3\t4\tparameter<.pass_2>\tchanged\n"
      "broken\n"
      "2026-12-22T15:41:00.000002Z\t3\t5\tCh-1.intern<.ocxname>\t-\tString a\\tb\n";
  EXPECT_EQ(readableAudit(file),
            "2026-12-22 15:40:01 UTC  machine 3, level 4\n"
            "  parameter<.pass_2_tast>: False -> True\n"
            "  parameter<.pass_2>: password changed\n"
            "(line 3 cannot be read)\n"
            "2026-12-22 15:41:00 UTC  machine 3, level 5\n"
            "  Ch-1.intern<.ocxname>: (none) -> \"a\tb\"\n");
}

}  // namespace
}  // namespace orlenta::runtime

namespace orlenta::runtime {
namespace {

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

// A journal written before its records carried audit records reads as it did.
TEST(AuditTest, AnOlderJournalHasNoAuditRecordsAndAnAuditPartIsNoVariable) {
  const std::string older = journalRecord("Boolean a = True\n");
  EXPECT_EQ(older.substr(0, older.find('\n')).find(' ', 1), 9u);
  const JournalContents read =
      readJournal(older + journalRecord("Boolean b = True\n", "=ready\nx\n"));
  EXPECT_EQ(read.changes.size(), 2u);
  EXPECT_EQ(read.audit, "=ready\nx\n");
  EXPECT_EQ(readJournal(journalRecord("", "=ready\nx\n") + older).audit, "");
}

}  // namespace
}  // namespace orlenta::runtime

namespace orlenta::runtime {
namespace {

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

TEST(AuditTest, TheOperatorIsNeverAPasswordAndAnEmptyNameIsKept) {
  EXPECT_EQ(operatorVariableOf("[Audit]\nOperator=parameter<.pass_3>\n"), std::nullopt);
  EXPECT_EQ(operatorVariableOf("[Audit]\nOperator=\n"), std::nullopt);
  EXPECT_EQ(operatorVariableOf("[audit]\noperator = Ch-1.intern<.benutzer>\n"),
            "Ch-1.intern<.benutzer>");
  AuditGroup g{"T", "1", "3", {{"parameter<.pass_1_tast>", false, std::nullopt, Variant()}}, ""};
  EXPECT_EQ(auditLines(g), "T\t1\t3\tparameter<.pass_1_tast>\t-\tEmpty\toperator=\n");
  EXPECT_EQ(readableAudit(auditLines(g)),
            "T  machine 1, level 3, operator ?\n  parameter<.pass_1_tast>: (none) -> (Empty)\n");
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

namespace orlenta::runtime {
namespace {

// The plant's name of a panel: [Panel] Name= first, then the service's instance (the tests do
// not run as one), then the folder's own name.
TEST(PanelName, TheDisplayConfigurationsNameElseTheFoldersOwn) {
  EXPECT_EQ(unitInstance("orlenta-panel@machine7.service"), "machine7");
  EXPECT_EQ(unitInstance("orlenta-panel@line\\x2d2.service"), "line\\x2d2");
  EXPECT_EQ(unitInstance("session-3.scope"), std::nullopt);
  EXPECT_EQ(unitInstance("orlenta-panel@.service"), std::nullopt);
  TempFolder folder;
  const std::filesystem::path panel = folder / "machine7";
  std::filesystem::create_directories(panel / "Orlenta");
  DiskFiles disk(panel.string());
  // Run as an instance of a service (a CI's), the instance comes before the folder's name.
  if (readFile("/proc/self/cgroup").find('@') == std::string::npos) {
    EXPECT_EQ(panelName(disk, panel.string() + "/"), "machine7");
  }
  disk_test::writeFile(panel / "Orlenta/Orlenta.ini",
                       "[Footer]\r\nF3=x\r\n[panel]\r\nname = Presse 7\r\n");
  EXPECT_EQ(panelName(disk, panel.string()), "Presse 7");
  disk_test::writeFile(panel / "Orlenta/Orlenta.ini",
                       "[Panel]\r\nName=Stra\xDF"
                       "e 1\r\n");
  EXPECT_EQ(panelName(disk, panel.string()),
            "Stra\xC3\x9F"
            "e 1")
      << "Windows-1252 read as such";
}

}  // namespace
}  // namespace orlenta::runtime
