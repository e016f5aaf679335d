// The change audit of the Qt host: the operator's save with OK, as the audit file records it.

#include "qt/tests/panel_fixture.h"
#include "runtime/audit_log.h"

namespace orlenta::qt::testing {
namespace {

using disk_test::linesOf;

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
  const std::vector<std::string> lines = linesOf(audit.substr(before.size()));
  ASSERT_EQ(lines.size(), 2u) << audit;
  const std::string time = lines[0].substr(0, lines[0].find('\t'));
  EXPECT_EQ(lines[0], time + "\t1\t3\tparameter<.pass_1_tast>\tBoolean True\tBoolean False");
  EXPECT_EQ(lines[1], time + "\t1\t3\tparameter<.pass_2>\tchanged");
  EXPECT_EQ(audit.find("22229"), std::string::npos);
  EXPECT_EQ(runtime::readableAudit(lines[0] + "\n").substr(23),
            "  machine 1, level 3\n  parameter<.pass_1_tast>: True -> False\n");
}

}  // namespace
}  // namespace orlenta::qt::testing
