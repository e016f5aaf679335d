// The open state and the limits: no CloseIni ever writes tables that were not read from its
// file, one failed write does not spoil the next open, and a change the tables cannot take changes
// nothing.

#include <functional>

#include "base/tests/row_name.h"
#include "control/ini/tests/ini_fixture.h"

namespace orlenta::ini {
namespace {

constexpr const char* kOther = "/panel/Other.ini";

// Builds the text of count sections with entriesEach keys in each. A value is section * 100 + key,
// so it tells its own place: Key1 of Section2 holds 201. With no entries only the section lines
// remain.
std::string sections(int count, int entriesEach) {
  std::string text;
  for (int k = 1; k <= count; ++k) {
    text += "[Section" + std::to_string(k) + "]\r\n";
    for (int i = 1; i <= entriesEach; ++i)
      text += "Key" + std::to_string(i) + "=" + std::to_string(k * 100 + i) + "\r\n";
  }
  return text;
}

// Runs the action and turns a Failure into its number; 0 means that it returned normally. Other
// exception types pass through and fail the test.
int failureNumber(const std::function<void()>& action) {
  try {
    action();
  } catch (const Failure& f) {
    return f.number();
  }
  return 0;
}

TEST_F(IniTest, FailedWriteKeepsTheFileOpenForAnotherTry) {
  file() = "[S]\r\nk=old\r\n";
  ASSERT_TRUE(OpenIni(ctx, kPath, false, false));
  OutputIni(ctx, "new", "S", "k");
  // The fault hits one write only, so the second CloseIni below can succeed. It has something to
  // write because the failed close left both the change and the open state in place.
  mp.faults.failNext("write", kPath);
  EXPECT_EQ(failureNumber([&] { CloseIni(ctx); }), memory::kInjectedNumber);
  EXPECT_EQ(file(), "[S]\r\nk=old\r\n");
  EXPECT_EQ(tables().IniOffen, kTrue);
  CloseIni(ctx);
  EXPECT_EQ(file(), "[S]\r\nk=new\r\n");
}

// After a failed write the next open gives up the earlier file's changes and reads the file
// it names afresh: it answers from that file and its changes are written to it alone.
TEST_F(IniTest, OpenAfterAFailedWriteReadsTheRequestedFileAfresh) {
  file() = "[S]\r\nk=old\r\n";
  file(kOther) = "[Other]\r\nk=1\r\n";
  ASSERT_TRUE(OpenIni(ctx, kPath, false, false));
  OutputIni(ctx, "new", "S", "k");
  mp.faults.failNext("write", kPath);
  EXPECT_NE(failureNumber([&] { CloseIni(ctx); }), 0);

  // False does not mean that nothing was read: the lookups below already answer from the new file.
  // It tells that a file was still open, which is why the same call gives true further down, after
  // a close that succeeded.
  EXPECT_FALSE(OpenIni(ctx, kOther, false, false)) << "the earlier file was still open";
  EXPECT_EQ(FindeIniEintrag(ctx, "S", "k", false), "") << "no answers from the earlier file";
  EXPECT_EQ(FindeIniEintrag(ctx, "Other", "k", false), "1");
  OutputIni(ctx, "2", "Other", "k");
  EXPECT_EQ(failureNumber([&] { CloseIni(ctx); }), 0);
  EXPECT_EQ(file(), "[S]\r\nk=old\r\n");
  EXPECT_EQ(file(kOther), "[Other]\r\nk=2\r\n");
  EXPECT_EQ(tables().IniOffen, kFalse);

  EXPECT_TRUE(OpenIni(ctx, kOther, false, false));
  EXPECT_EQ(FindeIniEintrag(ctx, "Other", "k", false), "2");
}

// The same file after its failed write: read as it stands on disk, the lost change gone.
TEST_F(IniTest, ReopenAfterAFailedWriteReadsTheOldContents) {
  file() = "[S]\r\nk=old\r\n";
  ASSERT_TRUE(OpenIni(ctx, kPath, false, false));
  OutputIni(ctx, "new", "S", "k");
  mp.faults.failNext("write", kPath);
  EXPECT_NE(failureNumber([&] { CloseIni(ctx); }), 0);
  EXPECT_FALSE(OpenIni(ctx, kPath, false, false));
  EXPECT_EQ(FindeIniEintrag(ctx, "S", "k", false), "old");
  EXPECT_EQ(failureNumber([&] { CloseIni(ctx); }), 0);
  EXPECT_EQ(tables().IniOffen, kFalse);
  // The failed write is not counted, and the second close finds the freshly read tables unchanged
  // and so writes nothing.
  EXPECT_EQ(mp.files.writes, 0) << "nothing changed since the open";
}

// OpenIni lets the read error out instead of reporting it, and leaves the state closed. The
// OutputIni that follows reaches no file, and CloseIni returns quietly.
TEST_F(IniTest, ReadFailurePassesToTheCallerAndNothingIsWrittenLater) {
  file() = "[S]\r\nk=old\r\n";
  mp.faults.failNext("read", kPath);
  EXPECT_EQ(failureNumber([&] { OpenIni(ctx, kPath, false, false); }), memory::kInjectedNumber);
  EXPECT_EQ(tables().IniOffen, kFalse);
  OutputIni(ctx, "new", "S", "k");
  CloseIni(ctx);
  EXPECT_EQ(mp.files.writes, 0);
  EXPECT_TRUE(mp.reports().empty());
}

// The first open and close leave a valid earlier path behind, which the failed open must not use.
// The change made afterwards has no file to go to, so CloseIni fails with kPathFileAccess, whereas
// after a failed read it does nothing.
TEST_F(IniTest, FailedResolvePathNeverFallsBackToTheEarlierFile) {
  file() = "[S]\r\nk=old\r\n";
  ASSERT_TRUE(OpenIni(ctx, "Parameter\\Program.ini", true, false));
  CloseIni(ctx);
  mp.faults.failNext("ResolvePath");
  EXPECT_FALSE(OpenIni(ctx, "Parameter\\Program.ini", true, true));
  ASSERT_EQ(mp.reports().size(), 1u);
  EXPECT_EQ(mp.reports()[0].number, memory::kInjectedNumber);
  EXPECT_EQ(mp.reports()[0].text, "###U:### ###B:false### ###F:0###OpenIni");
  EXPECT_EQ(mp.messages.shown, std::vector<std::string>{"File 'Parameter\\Program.ini' not found"});
  EXPECT_EQ(FindeIniEintrag(ctx, "S", "k", false), "");
  OutputIni(ctx, "new", "S", "k");
  EXPECT_EQ(failureNumber([&] { CloseIni(ctx); }), err::kPathFileAccess);
  EXPECT_EQ(file(), "[S]\r\nk=old\r\n");
  EXPECT_EQ(mp.files.writes, 0);
}

// OutputIni and FindeIniEintrag work on the tables whether or not a file is open; only CloseIni
// looks at the open state. The next open reads the file again, which drops the change.
TEST_F(IniTest, ChangesWhileClosedStayInTheTablesOnly) {
  file() = "[S]\r\nk=old\r\n";
  ASSERT_TRUE(OpenIni(ctx, kPath, false, false));
  CloseIni(ctx);
  OutputIni(ctx, "new", "S", "k");
  EXPECT_EQ(FindeIniEintrag(ctx, "S", "k", false), "new");
  CloseIni(ctx);
  EXPECT_EQ(mp.files.writes, 0);
  ASSERT_TRUE(OpenIni(ctx, kPath, false, false));
  EXPECT_EQ(FindeIniEintrag(ctx, "S", "k", false), "old");
}

TEST_F(IniTest, FileAtTheLimitsIsRead) {
  file() = sections(kMaxSections, 10);
  ASSERT_TRUE(OpenIni(ctx, kPath, false, false));
  EXPECT_EQ(tables().AnzahlSektionen, kMaxSections);
  EXPECT_EQ(tables().AnzahlEintraege, kMaxEntries);
  EXPECT_EQ(FindeIniEintrag(ctx, "section1000", "key10", false), "100010");
  EXPECT_EQ(held(), file());
}

TEST_F(IniTest, FileBeyondTheLimitsFailsToTheCaller) {
  for (const std::string& text :
       {sections(kMaxSections + 1, 0), sections(1, 11) + sections(kMaxSections - 1, 10)}) {
    file() = text;
    EXPECT_EQ(failureNumber([&] { OpenIni(ctx, kPath, false, false); }), err::kSubscript);
    EXPECT_EQ(tables().IniOffen, kFalse);
    OutputIni(ctx, "x", "Section1", "Key1");
    CloseIni(ctx);
    EXPECT_EQ(file(), text);
  }
  EXPECT_EQ(mp.files.writes, 0);
}

TEST_F(IniTest, ChangeBeyondTheLimitsChangesNothingAndKeepsTheFile) {
  file() = sections(kMaxSections, 10);
  ASSERT_TRUE(OpenIni(ctx, kPath, false, false));
  OutputIni(ctx, "x", "Section1", "Key1");
  OutputIni(ctx, "x", "Section1", "NewKey");
  OutputIni(ctx, "x", "NewSection", "Key1");
  ASSERT_EQ(mp.reports().size(), 2u);
  for (const auto& r : mp.reports()) {
    EXPECT_EQ(r.number, err::kSubscript);
    EXPECT_EQ(r.text, "###U:### ###B:false### ###F:0###OutputIni");
  }
  EXPECT_EQ(FindeIniEintrag(ctx, "Section1", "Key1", false), "x");
  EXPECT_EQ(FindeIniEintrag(ctx, "Section2", "Key1", false), "201") << "nothing moved";
  EXPECT_EQ(tables().AnzahlEintraege, kMaxEntries);
  EXPECT_EQ(tables().AnzahlSektionen, kMaxSections);
  const std::string before = file();
  EXPECT_EQ(failureNumber([&] { CloseIni(ctx); }), err::kPathFileAccess);
  EXPECT_EQ(file(), before) << "not a part of the changes either";
}

// One refused call of OutputIni. The name becomes part of the test's name, so it must be unique
// and hold only letters, digits or underscores.
struct RefusedRow {
  const char* name;
  std::string value, section, key;
};

// Each row would change the line structure of the file. The first, for example, would be written
// as the line "Word=a" followed by "[Password9]", which reads back as the start of another
// section.
const RefusedRow kRefused[] = {
    {"ValueWithASectionLine", "a\r\n[Password9]", "Password1", "Word"},
    {"ValueWithLf", "a\nb", "Password1", "Word"},
    {"ValueWithCr", "a\rb", "Password1", "Word"},
    {"SectionWithALineEnd", "s3cret", "Password1\r\n[X]", "Word"},
    {"SectionWithAClosingBracket", "s3cret", "Pass]word1", "Word"},
    {"KeyWithLf", "s3cret", "Password1", "Wo\nrd"},
    {"KeyWithEquals", "s3cret", "Password1", "Word=x"},
    {"KeyInBrackets", "s3cret", "Password1", "[Word]"},
};

class IniOutputRefused : public IniTest, public ::testing::WithParamInterface<RefusedRow> {};

TEST_P(IniOutputRefused, NameOrValueThatWouldReadBackOtherwise) {
  const RefusedRow& row = GetParam();
  file() = "[Password1]\r\nWord=old\r\n";
  ASSERT_TRUE(OpenIni(ctx, kPath, false, false));
  OutputIni(ctx, row.value, row.section, row.key);
  ASSERT_EQ(mp.reports().size(), 1u);
  EXPECT_EQ(mp.reports()[0].number, err::kInvalidCall);
  // The description must not repeat the refused value, since a value under such a section can be a
  // password.
  EXPECT_EQ(mp.reports()[0].description.find(row.value), std::string::npos);
  EXPECT_EQ(held(), file());
  // The refusal comes before the tables are marked as changed, so the close has nothing to write.
  EXPECT_EQ(tables().IniGeaendert, kFalse);
  CloseIni(ctx);
  EXPECT_EQ(mp.files.writes, 0);
}

INSTANTIATE_TEST_SUITE_P(Output, IniOutputRefused, ::testing::ValuesIn(kRefused),
                         table_test::rowName);

}  // namespace
}  // namespace orlenta::ini
