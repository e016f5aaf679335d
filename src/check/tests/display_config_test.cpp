#include <gtest/gtest.h>

#include <sstream>

#include "base/tests/row_name.h"
#include "check/display_config.h"
#include "check/tests/check_fixture.h"

namespace orlenta::check {
namespace {

// A newline at the end adds no empty last line: "a\nb\n" gives two lines, as does "a\nb".
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The says text is only a part of the message, so the rest of the wording may change without
// breaking the row.
struct LintCase {
  const char* name;
  const char* config;
  int line;
  const char* says;
};

class LintTest : public ::testing::TestWithParam<LintCase> {};

TEST_P(LintTest, NamesTheLineAndWhatTheReaderMakesOfIt) {
  const LintCase& c = GetParam();
  const Findings findings = lintDisplayConfig(linesOf(c.config), "Orlenta/Orlenta.ini");
  // An assertion that ends the test, since the lines below index the first finding. It also fails
  // a row whose fault is reported twice.
  ASSERT_EQ(findings.size(), 1u) << c.config;
  EXPECT_EQ(findings[0].file, "Orlenta/Orlenta.ini");
  EXPECT_EQ(findings[0].line, c.line);
  EXPECT_NE(findings[0].message.find(c.says), std::string::npos) << findings[0].message;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LintTest,
    ::testing::Values(
        LintCase{"OpenBracket", "[Machine1]\nF1=TRUE\n[Footer\n", 3, "'[' without a closing"},
        LintCase{"EqualsAfterBracket", "[Machine1]\n[F1=TRUE\n", 2, "'=' comes after a '['"},
        LintCase{"NoEquals", "[Machine1]\nF1 TRUE\n", 2, "no '='"},
        LintCase{"EntryAfterSection", "[Machine1] F1=TRUE\n", 1, "entry after ']' is dropped"},
        LintCase{"TextAfterSection", "[Footer] ; the pictures\n", 1, "outside the brackets"},
        LintCase{"BlankBeforeEquals", "[Machine1]\nF1 =TRUE\n", 2, "read as 'F1 '"},
        LintCase{"BlankAfterEquals", "[Footer]\nF1= a.gif\n", 2, "read as ' a.gif'"},
        LintCase{"BlanksInBrackets", "[Footer ]\nF1=a.gif\n", 1, "blanks inside the brackets"},
        LintCase{"SecondSection", "[Footer]\nF1=a.gif\n[footer]\nF2=b.gif\n", 3,
                 "only the one on line 1 is read"},
        LintCase{"SecondKey", "[Machine1]\nF1=TRUE\nf1=FALSE\n", 3,
                 "only the one on line 2 is read"},
        LintCase{"BeforeFirstSection", "F1=TRUE\n[Machine1]\n", 1, "before the first section"},
        LintCase{"KeyAboveTen", "[Machine1]\nF11=TRUE\n", 2, "the keys are F1 to F10"},
        LintCase{"KeyZero", "[Footer]\nF0=a.gif\n", 2, "the keys are F1 to F10"},
        LintCase{"NotTrue", "[Machine1]\nF2=1\n", 2, "reads as false"},
        LintCase{"CommentWithEquals", "[Machine1]\n; F1=TRUE\n", 2, "read as the entry '; F1'"},
        LintCase{"CommentWithBrackets", "[Footer]\n; [old] keys\n", 2,
                 "comment is read as the section [old]"},
        LintCase{"LeadingZero", "[Machine01]\nF1=TRUE\n", 1, "without leading zeros"},
        LintCase{"KeyCodeOverflow", "[Machine318]\nF1=TRUE\n", 1, "outside -32768 to 32767"},
        LintCase{"MinLengthNoNumber", "[Passwords]\nMinLength=six\n", 2, "whole number from 0"},
        LintCase{"MinLengthAboveTheLongest", "[Passwords]\nMinLength=11\n", 2, "to 10"},
        LintCase{"DistinctNotBoolean", "[Passwords]\nDistinct=yes\n", 2, "TRUE or FALSE"},
        LintCase{"PasswordsUnknownKey", "[passwords]\nMaxLength=8\n", 2, "never read"},
        LintCase{"UnknownSection", "[Other]\nName=x [y]\n", 1, "section [Other] is never read"},
        LintCase{"KeypadLayout", "[Keypad]\nLayout=pin\n", 2, "full or numeric"},
        LintCase{"AuditNoOperator", "[Audit]\nOperator=\n", 2, "names no variable"},
        LintCase{"AuditPasswordAsOperator", "[Audit]\nOperator=parameter<.pass_2>\n", 2,
                 "never a password"}),
    table_test::rowName);

// The comments pass because they hold neither '=' nor brackets. "false" and "Numeric" show that
// the values are taken in any letter case.
TEST(LintTest, PassesWhatReadsAsItLooks) {
  EXPECT_TRUE(lintDisplayConfig(
                  linesOf(std::string(kGoodConfig) + "\n; a comment\n# another\n"
                                                     "[Passwords]\nMinLength=6\nDistinct=TRUE\n"
                                                     "Confirm=false\n[Keypad]\nLayout=Numeric\n"
                                                     "[Audit]\nOperator=Ch-1.intern<.benutzer>\n"),
                  "f")
                  .empty());
}

TEST(DisplayConfigTest, FindsWhatTheReaderFinds) {
  const DisplayConfig c = readDisplayConfig(
      linesOf("F1=TRUE\n[Machine1]\nF1=TRUE\nF1=FALSE\nF2= TRUE\n[MACHINE1]\nF4=TRUE\n"
              "[Machine317]\nF5=True\n[Footer]\nF3=x\\[y]\\\n"));
  // [MACHINE1] is the same section as [Machine1], so machine 1 is listed once.
  EXPECT_EQ(c.machines(), (std::vector<int>{1, 317}));
  EXPECT_TRUE(c.inUse(1, 1));
  EXPECT_FALSE(c.inUse(1, 2));  // the blank makes it " TRUE"
  EXPECT_FALSE(c.inUse(1, 4));  // in the second section of the name
  EXPECT_TRUE(c.inUse(317, 5));
  // Ends the test on null, before the pointer is used below.
  ASSERT_NE(c.find("footer", "f3"), nullptr);
  // Brackets after the '=' belong to the value, so the line does not open a section.
  EXPECT_EQ(c.find("footer", "f3")->value, "x\\[y]\\");
  EXPECT_EQ(c.find("footer", "f3")->line, 11);
}

}  // namespace
}  // namespace orlenta::check
