/*
 * Checks the way of a change into the audit. A value set through AuditedVariables reaches the
 * store and is kept as a change; takeChanges hands over what was kept, groupOf joins it to one
 * time, machine and level, and auditLines writes a tab-separated line for each change. The
 * fixture's store supplies machine 3 and level 4, which the expected lines carry. The tests of the
 * printed form, the operator's variable and the panel's name need no store.
 */
#include "runtime/reports/audit_log.h"
#include "runtime/reports/audit_reader.h"
#include "runtime/reports/panel_name.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/tests/test_folders.h"
#include "base/variable_names.h"
#include "runtime/files/disk_files.h"
#include "runtime/variables/variable_journal.h"
#include "runtime/variables/variable_store.h"

namespace orlenta::runtime {
namespace {

using disk_test::linesOf;
using disk_test::readFile;
using disk_test::TempFolder;

// The store as the host has it, and the audited access the control is given.
struct AuditedStore {
  // Starting values go in through the store itself, not through the audited access, so the tests
  // find no records of them. The default reporter only holds this: failures is built after audited
  // and is touched only when the reporter is called.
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

// Five calls give four lines, since setting the same value again is no change. A variable that was
// not there before counts as changed even when its new value is empty.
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
  // The time is the clock's, so only its length is checked; the head built from it shows that the
  // whole group shares one time.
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
  // The word stands in both the old and the new password, so a leak of either is found; 4711
  // covers a password that is a number.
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
  // The armed fault makes the store refuse the value, and a change may be kept only if the store
  // took it.
  s.faults.failNext("SetValue", vars::tastatur(2));
  EXPECT_THROW(s.audited.SetValue(vars::tastatur(2), Variant::boolean(true)), Failure);
  EXPECT_TRUE(s.audited.takeChanges().empty());
}

TEST(AuditTest, ReadsCurrentValuesWithoutTheStoresOperations) {
  TempFolder folder;
  AuditedStore s(folder / "Audit.log");
  // A look-up of the old value through GetValue would meet this fault; the audit has to use the
  // find function it was given.
  s.faults.failAlways("GetValue");
  s.faults.recording = true;
  s.audited.SetValue(vars::tastatur(2), Variant::boolean(true));
  EXPECT_EQ(savedLines(s).size(), 1u);
  // With no calls recorded, the loop below would pass without checking anything.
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
  // Seven calls leave two records. pass_2_tast goes False, True, False and drops out, and the two
  // password changes become one. pass_1_schl_1 had no value at first, so its False in between is
  // no return to the start and its record runs from none to True.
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

// At least one digit, and nothing but digits, may stand between pass_ and the closing bracket:
// pass_12 counts, pass_ and pass_1_tast do not.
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
  // The first two lines share time, machine and level and so fall into one block; the unreadable
  // one is reported by its place in the file. The fraction of the second is not printed, and the
  // stored escape becomes a real tab.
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

TEST(AuditTest, TheOperatorIsNeverAPasswordAndAnEmptyNameIsKept) {
  EXPECT_EQ(operatorVariableOf("[Audit]\nOperator=parameter<.pass_3>\n"), std::nullopt);
  EXPECT_EQ(operatorVariableOf("[Audit]\nOperator=\n"), std::nullopt);
  EXPECT_EQ(operatorVariableOf("[audit]\noperator = Ch-1.intern<.benutzer>\n"),
            "Ch-1.intern<.benutzer>");
  // The empty text at the end is an operator without a name: it is still written, as operator=
  // with nothing after it, and printed as a question mark.
  AuditGroup g{"T", "1", "3", {{"parameter<.pass_1_tast>", false, std::nullopt, Variant()}}, ""};
  EXPECT_EQ(auditLines(g), "T\t1\t3\tparameter<.pass_1_tast>\t-\tEmpty\toperator=\n");
  EXPECT_EQ(readableAudit(auditLines(g)),
            "T  machine 1, level 3, operator ?\n  parameter<.pass_1_tast>: (none) -> (Empty)\n");
}

// The plant's name of a panel: [Panel] Name= first, then the service's instance (the tests do
// not run as one), then the folder's own name.
TEST(PanelName, TheDisplayConfigurationsNameElseTheFoldersOwn) {
  // The instance is the part between @ and .service. Escapes in it stay as they are, and an empty
  // instance counts as none.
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
    // There is no Orlenta.ini yet, so the folder's name counts; the slash at the end must not make
    // it empty.
    EXPECT_EQ(panelName(disk, panel.string() + "/"), "machine7");
  }
  disk_test::writeFile(panel / "Orlenta/Orlenta.ini",
                       "[Footer]\r\nF3=x\r\n[panel]\r\nname = Presse 7\r\n");
  EXPECT_EQ(panelName(disk, panel.string()), "Presse 7");
  // Byte DF is the sharp s in Windows-1252 and becomes C3 9F in UTF-8. The literal is split
  // because the e after it would be read as another hexadecimal digit.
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
