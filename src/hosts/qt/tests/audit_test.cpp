// The change audit of the Qt host: the operator's save with OK, as the audit file records it.

#include <fstream>

#include "hosts/qt/tests/panel_fixture.h"
#include "runtime/reports/audit_log.h"
#include "runtime/reports/audit_reader.h"

namespace orlenta::qt::testing {
namespace {

using disk_test::unchainedLinesOf;

TEST_F(PanelTest, ASaveWithOkIsOneGroupOfItsChangesWithoutThePassword) {
  run();
  const std::string before = read("Log/Audit.log");  // the start-up's own write, if any
  touch("Tastatur", 1);
  touch("PasswortAusgabe", 2);
  press(Qt::Key_End);
  type("9");
  press(Qt::Key_Return);
  touch("Fußzeile", 10);

  const std::string audit = read("Log/Audit.log");
  ASSERT_EQ(audit.compare(0, before.size(), before), 0);  // appended, never rewritten
  const std::vector<std::string> lines = unchainedLinesOf(audit.substr(before.size()));
  ASSERT_EQ(lines.size(), 2u) << audit;
  const std::string time = lines[0].substr(0, lines[0].find('\t'));
  EXPECT_EQ(lines[0], time + "\t1\t3\tparameter<.pass_1_tast>\tBoolean True\tBoolean False");
  EXPECT_EQ(lines[1], time + "\t1\t3\tparameter<.pass_2>\tchanged");
  EXPECT_EQ(audit.find("22229"), std::string::npos);
  EXPECT_EQ(runtime::readableAudit(lines[0] + "\n").substr(23),
            "  machine 1, level 3\n  parameter<.pass_1_tast>: True -> False\n");
}

// [Audit] Operator= names the variable the login screen sets: each record of the save ends in
// that name, and the readable audit shows it; the name is read at the save, not at the start.
TEST_F(PanelTest, EachRecordNamesTheOperatorTheDisplayConfigurationPointsTo) {
  std::ofstream(folder / "Orlenta/Orlenta.ini", std::ios::app)
      << "[Audit]\r\nOperator=Ch-1.intern<.benutzer>\r\n";
  run({{"Ch-1.intern<.benutzer>", Variant(std::string("Schmidt"))}});
  const std::string before = read("Log/Audit.log");
  host->variables().assign("Ch-1.intern<.benutzer>", Variant(std::string("J\xF6rg")));
  touch("Tastatur", 1);
  touch("PasswortAusgabe", 2);
  press(Qt::Key_End);
  type("9");
  press(Qt::Key_Return);
  touch("Fußzeile", 10);

  const std::vector<std::string> lines =
      unchainedLinesOf(read("Log/Audit.log").substr(before.size()));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].ends_with("\tBoolean False\toperator=J\xC3\xB6rg")) << lines[0];
  EXPECT_TRUE(lines[1].ends_with("\tchanged\toperator=J\xC3\xB6rg")) << lines[1];
  EXPECT_EQ(
      runtime::readableAudit(lines[0] + "\n").substr(23),
      "  machine 1, level 3, operator J\xC3\xB6rg\n  parameter<.pass_1_tast>: True -> False\n");
}

// OK while the variables cannot be saved: Program.ini is then not written ahead of it, the
// failure is reported under WerteSchreiben, the operator told in a modal box, nothing audited.
// The next event saves the variables; the change is audited once the next OK has written
// Program.ini as well.
TEST_F(PanelTest, AFailedVariableSaveIsReportedToldAndNotAudited) {
  run();
  const std::string auditBefore = read("Log/Audit.log");
  const std::string iniBefore = read("Parameter/Program.ini");
  touch("Tastatur", 1);
  host->faults().failNext("write", (folder / "Parameter/Variables.journal").string());
  touch("Fußzeile", 10);
  settle();

  ASSERT_EQ(host->reports().reports.size(), 1u);
  EXPECT_TRUE(host->reports().reports[0].text.ends_with("###WerteSchreiben"));
  EXPECT_EQ(host->messages(),
            std::vector<std::string>{"Die Einstellungen wurden nicht gespeichert."});
  EXPECT_EQ(read("Parameter/Program.ini"), iniBefore);
  EXPECT_EQ(read("Log/Audit.log"), auditBefore);
  EXPECT_FALSE(host->variables().unsaved()) << "the event's own save tried again";

  touch("SchlüsselSchalter1", 1);
  touch("Fußzeile", 10);
  EXPECT_EQ(host->reports().reports.size(), 1u);
  EXPECT_EQ(host->messages().size(), 1u);
  EXPECT_NE(read("Parameter/Program.ini"), iniBefore);
  const std::vector<std::string> lines =
      unchainedLinesOf(read("Log/Audit.log").substr(auditBefore.size()));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].ends_with("\tparameter<.pass_1_tast>\tBoolean True\tBoolean False"));
  EXPECT_NE(lines[1].find("\tparameter<.pass_1_schl_1>\t"), std::string::npos) << lines[1];
  // The save that failed took no link of the hash chain: the chain holds over it.
  runtime::ChainVerifier chain;
  for (const std::string& line : disk_test::linesOf(read("Log/Audit.log")))
    EXPECT_EQ(chain.check(line), "") << line;
  EXPECT_EQ(chain.unchained(), 0u);
}

}  // namespace
}  // namespace orlenta::qt::testing
