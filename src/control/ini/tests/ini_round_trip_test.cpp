// How lines are classified, what the lookups find, and what is written back: each row is read,
// optionally changed, closed, looked up (the tables still answer after CloseIni), and its
// written form read again to the same tables.

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "base/tests/row_name.h"
#include "control/ini/tests/ini_fixture.h"

namespace orlenta::ini {
namespace {

using namespace std::string_literals;

// Looked up after the row's change, so value is the new one where the change touched this key.
struct Lookup {
  std::string section, key;
  std::optional<std::string> value;  // nullopt: not found
};

// In the order of OutputIni's arguments. All three are texts, so a mix-up in a row would still
// compile.
struct Change {
  std::string value, section, key;
};

// Without a change, written is what the tables would write, although CloseIni then leaves the file
// alone.
struct Row {
  const char* name;
  std::string file;
  std::optional<Change> change;
  std::vector<Lookup> lookups;
  std::string written;
};

// In the first row the file's key is "k " with its blank, so a change to "k" finds no match and
// appends a second entry. In the insert row a2 takes position 2, moving b from 2 to 3 and d from 3
// to 4. Upper-casing touches only ASCII letters, so the bytes C3 BC and C3 9C stay different keys.
// "=[C]" is an entry with an empty key, while "k[=v" is dropped, its bracket coming first and
// never closing. Literals break after \xDF because a following e would be read as a hex digit.
const Row kRows[] = {
    {"BlanksAroundTheEqualsSignBelongToKeyAndValue",
     "[S]\nk = v\n",
     Change{"n", "S", "k"},
     {{"S", "k ", " v"}, {"S", "k", "n"}},
     "[S]\r\nk = v\r\nk=n\r\n"},
    {"TheFirstEqualsSignSplitsTheSecondIsValue",
     "[S]\nk=a=b\n",
     {},
     {{"S", "k", "a=b"}},
     "[S]\r\nk=a=b\r\n"},
    {"EmptyKeyAndEmptyValue",
     "[S]\n=v\nk=\n",
     {},
     {{"S", "", "v"}, {"S", "k", ""}},
     "[S]\r\n=v\r\nk=\r\n"},
    {"ACommentAfterTheBracketIsDropped",
     "[S] ; note\nk=v",
     {},
     {{"S", "k", "v"}},
     "[S]\r\nk=v\r\n"},
    {"BlanksInsideTheBracketsBelongToTheName",
     "[ S ]\nk=v\n",
     {},
     {{" S ", "k", "v"}, {"S", "k", {}}},
     "[ S ]\r\nk=v\r\n"},
    {"EntriesBeforeTheFirstSectionAreNeverFoundNorWritten",
     "a=1\n[S]\nk=v\n",
     {},
     {{"", "a", {}}, {"S", "a", {}}},
     "[S]\r\nk=v\r\n"},
    {"AnEmptySectionTakesItsFirstEntryRightAfterItsLine",
     "[A]\n[B]\nk=v\n",
     Change{"1", "A", "x"},
     {{"A", "x", "1"}, {"A", "k", {}}, {"B", "k", "v"}, {"B", "x", {}}},
     "[A]\r\nx=1\r\n[B]\r\nk=v\r\n"},
    {"AnInsertMovesLaterEntriesAndTheLaterSectionsRanges",
     "[A]\na=1\n[B]\nb=1\n[C]\n[D]\nd=1\n",
     Change{"2", "A", "a2"},
     {{"A", "a2", "2"}, {"A", "b", {}}, {"B", "b", "1"}, {"C", "d", {}}, {"D", "d", "1"}},
     "[A]\r\na=1\r\na2=2\r\n[B]\r\nb=1\r\n[C]\r\n[D]\r\nd=1\r\n"},
    {"FirstSectionAndFirstKeyWinDuplicatesAreWrittenBack",
     "[S]\nk=1\nK=2\n[s]\nk=3\nj=4\n",
     Change{"9", "s", "K"},
     {{"s", "k", "9"}, {"S", "j", {}}},
     "[S]\r\nk=9\r\nK=2\r\n[s]\r\nk=3\r\nj=4\r\n"},
    {"NamesMatchInAnyCaseAndKeepTheCaseOfTheFile",
     "[Password1]\nWord=abc\n",
     Change{"x", "PASSWORD1", "word"},
     {{"password1", "WORD", "x"}},
     "[Password1]\r\nWord=x\r\n"},
    {"NonASCIIBytesSurviveUpperCasingAndRewriting",
     "[Gr\xFC\xDF"
     "e]\nSchl\xC3\xBCssel=W\xE4rme\xFF\n",
     Change{"\xE9t\xE9",
            "gr\xFC\xDF"
            "E",
            "\xC3\x9C"},
     {{"GR\xFC\xDF"
       "E",
       "SCHL\xC3\xBCSSEL", "W\xE4rme\xFF"},
      {"gr\xFC\xDF"
       "e",
       "\xC3\xBC",
       {}},
      {"gr\xFC\xDF"
       "e",
       "\xC3\x9C", "\xE9t\xE9"}},
     "[Gr\xFC\xDF"
     "e]\r\nSchl\xC3\xBCssel=W\xE4rme\xFF\r\n\xC3\x9C=\xE9t\xE9\r\n"},
    {"AValueWithBracketsStaysAnEntry",
     "[Password1]\nWord=a[b]c\n",
     Change{"[x]", "Password1", "Key1"},
     {{"Password1", "Word", "a[b]c"}, {"Password1", "Key1", "[x]"}, {"b", "c", {}}},
     "[Password1]\r\nWord=a[b]c\r\nKey1=[x]\r\n"},
    {"SectionLinesNeedABracketBeforeAnyEqualsSignAndAClosingOne",
     "x[A]y\n[B\nk[=v\n=[C]\n[D=E]\nf=1\n",
     {},
     {{"A", "", "[C]"}, {"B", "k[", {}}, {"D=E", "f", "1"}},
     "[A]\r\n=[C]\r\n[D=E]\r\nf=1\r\n"},
    {"BlankLinesAndCommentsWithoutEqualsSignAreDropped",
     "; comment\n\n[S]\n; note=x\n   \nplain text\nk=v\n",
     {},
     {{"S", "; note", "x"}, {"S", "k", "v"}},
     "[S]\r\n; note=x\r\nk=v\r\n"},
    {"CRLFLFAndLoneCREndLinesTheLastOneNeedsNoEnd",
     "[A]\r\na=1\rb=2\nc=3\r\n\r\n[B]\rd=4",
     {},
     {{"A", "a", "1"}, {"A", "b", "2"}, {"A", "c", "3"}, {"B", "d", "4"}},
     "[A]\r\na=1\r\nb=2\r\nc=3\r\n[B]\r\nd=4\r\n"},
    {"NULBytesAreKept", "[S]\nk=a\0b\n"s, {}, {{"S", "k", "a\0b"s}}, "[S]\r\nk=a\0b\r\n"s},
};

class IniRoundTrip : public IniTest, public ::testing::WithParamInterface<Row> {};

TEST_P(IniRoundTrip, ReadsLooksUpAndWritesBack) {
  const Row& row = GetParam();
  // Set before OpenIni, as the in-memory file that the service will read.
  file() = row.file;
  ASSERT_TRUE(OpenIni(ctx, kPath, false, false));
  if (row.change) {
    OutputIni(ctx, row.change->value, row.change->section, row.change->key);
    CloseIni(ctx);
    EXPECT_EQ(file(), row.written);
  } else {
    CloseIni(ctx);
    EXPECT_EQ(file(), row.file) << "a file without changes is never rewritten";
    // The tables' form can differ from the untouched file, for instance in line ends:
    // "[S]\nk=a=b\n" would be written with CRLF.
    EXPECT_EQ(held(), row.written);
  }
  for (const Lookup& l : row.lookups) {
    // Cleared for each lookup, so that the count below belongs to this one alone.
    mp.messages.shown.clear();
    EXPECT_EQ(FindeIniEintrag(ctx, l.section, l.key, true), l.value.value_or(""))
        << "[" << l.section << "] " << l.key;
    // A missing key and an empty value both return "", so only the message tells them apart.
    EXPECT_EQ(mp.messages.shown.size(), l.value ? 0u : 1u) << "[" << l.section << "] " << l.key;
  }
  EXPECT_TRUE(mp.reports().empty());

  // The first reading may drop comments, blank lines and entries before any section. What it
  // writes must be stable: read again, it has to give exactly the same text.
  file() = row.written;
  ASSERT_TRUE(OpenIni(ctx, kPath, false, false));
  EXPECT_EQ(held(), row.written);
  CloseIni(ctx);
}

INSTANTIATE_TEST_SUITE_P(Lines, IniRoundTrip, ::testing::ValuesIn(kRows), table_test::rowName);

// Every fixture, as the panel's files come, reads back to the same tables once written.
TEST_F(IniTest, FixturesReadBackAsWritten) {
  // Counts the fixtures, because an empty folder would otherwise let the test pass without having
  // compared anything.
  int checked = 0;
  for (const auto& entry : std::filesystem::directory_iterator(ORLENTA_TEST_DATA)) {
    // Binary mode hands over the line ends exactly as they stand in the fixture.
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    file() = bytes.str();
    ASSERT_TRUE(OpenIni(ctx, kPath, false, false)) << entry.path();
    // The comparison is between two written forms, not with the fixture's own bytes, which may
    // hold comments or line ends that the tables do not keep.
    const std::string written = held();
    CloseIni(ctx);
    file() = written;
    ASSERT_TRUE(OpenIni(ctx, kPath, false, false));
    EXPECT_EQ(held(), written) << entry.path();
    CloseIni(ctx);
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace orlenta::ini
