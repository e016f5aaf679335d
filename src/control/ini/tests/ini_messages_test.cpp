// The three message texts, the missing file, and how values are turned into stored text.

#include "base/tests/row_name.h"
#include "control/ini/tests/ini_fixture.h"

namespace orlenta::ini {
namespace {

using Strings = std::vector<std::string>;

// With true as the third argument the name is a relative one: the message shows it resolved to a
// full path, with the backslash turned into a slash. The fourth argument decides whether the
// message appears at all.
TEST_F(IniTest, MissingFileShowsItsFullNameOnlyWhenAsked) {
  EXPECT_FALSE(OpenIni(ctx, "Parameter\\Program.ini", true, false));
  EXPECT_TRUE(mp.messages.shown.empty());
  CloseIni(ctx);
  EXPECT_FALSE(OpenIni(ctx, "Parameter\\Program.ini", true, true));
  EXPECT_EQ(mp.messages.shown, Strings{"File '/panel/Parameter/Program.ini' not found"});
  // A file that was not found still leaves the tables open, which is what lets later changes
  // create it.
  EXPECT_EQ(tables().IniOffen, kTrue);
  EXPECT_TRUE(mp.reports().empty());
}

// Only a change makes CloseIni write, so opening a missing file and closing it leaves nothing
// behind. The writes counter would also show a file that was written and then removed.
TEST_F(IniTest, MissingFileClosedAloneCreatesNoFile) {
  EXPECT_FALSE(OpenIni(ctx, kPath, false, true));
  CloseIni(ctx);
  EXPECT_FALSE(hasFile());
  EXPECT_EQ(mp.files.writes, 0);
  EXPECT_EQ(tables().IniOffen, kFalse);
}

// Sections come out in the order of their first use. The second change finds Password1 already
// there and adds its entry to that section instead of starting another.
TEST_F(IniTest, MissingFileIsCreatedWithJustTheNewSections) {
  EXPECT_FALSE(OpenIni(ctx, "Parameter\\Program.ini", true, false));
  OutputIni(ctx, "a", "Password1", "Word");
  OutputIni(ctx, Variant::boolean(true), "Password1", "Keyboard");
  OutputIni(ctx, "b", "Password2", "Word");
  CloseIni(ctx);
  EXPECT_EQ(file(), "[Password1]\r\nWord=a\r\nKeyboard=true\r\n[Password2]\r\nWord=b\r\n");
}

TEST_F(IniTest, NotFoundMessageNamesSectionAndKeyAsPassed) {
  file() = "[Password1]\r\nWord=x\r\n";
  ASSERT_TRUE(OpenIni(ctx, "Parameter\\Program.ini", true, false));
  // With false as the last argument a miss is silent; the two calls below with true give one
  // message each.
  EXPECT_EQ(FindeIniEintrag(ctx, "password9", "Word", false), "");
  EXPECT_TRUE(mp.messages.shown.empty());
  EXPECT_EQ(InputIniString(ctx, "password9", "Word", true), "");
  EXPECT_EQ(FindeIniEintrag(ctx, "Password1", "wORD2", true), "");
  EXPECT_EQ(mp.messages.shown, (Strings{"Section [password9] or Entry 'Word' in file "
                                        "'/panel/Parameter/Program.ini' not found",
                                        "Section [Password1] or Entry 'wORD2' in file "
                                        "'/panel/Parameter/Program.ini' not found"}));
}

TEST_F(IniTest, MessageBoxThatFailsIsReportedAndTheResultStands) {
  // The message box fails once. The failure must not reach the caller: it ends as one report under
  // "OpenIni", while the result false and the open tables stand.
  mp.faults.failNext("MessageBox");
  EXPECT_FALSE(OpenIni(ctx, kPath, false, true));
  EXPECT_EQ(tables().IniOffen, kTrue);
  ASSERT_EQ(mp.reports().size(), 1u);
  EXPECT_EQ(mp.reports()[0].text, "###U:### ###B:false### ###F:0###OpenIni");
}

TEST_F(IniTest, BooleanIsTrueOnlyForTrueInAnyCase) {
  // Blanks around a value belong to it, so "true " and " true" do not count as true. Neither do
  // the numbers 1 and -1, and a missing key reads as false as well.
  file() = "[S]\nt1=true\nt2=TRUE\nt3=tRuE\nf1=true \nf2= true\nf3=1\nf4=-1\nf5=yes\nf6=\n";
  ASSERT_TRUE(OpenIni(ctx, kPath, false, false));
  for (const char* key : {"t1", "t2", "t3"})
    EXPECT_EQ(InputIniBoolean(ctx, "S", key, false), kTrue) << key;
  for (const char* key : {"f1", "f2", "f3", "f4", "f5", "f6", "missing"})
    EXPECT_EQ(InputIniBoolean(ctx, "S", key, false), kFalse) << key;
}

struct StoredRow {
  const char* name;
  Variant value;
  // What a lookup returns after the change, with outer blanks already gone.
  std::string stored;
  int typeCode;  // shown in the "wrong data type" message; -1: no message
  int reported;  // the failure number reported under "OutputIni"; 0: none
};

// Outer blanks are dropped but a tab is not, so "\ttab " becomes "\ttab". The Single 0.1f must
// give "0.1"; widened to Double first it would give 0.10000000149011612. Currency counts in
// ten-thousandths: 15000 is 1.5. The half in the Date 45000.5 is twelve hours, hence noon. Rows
// with a typeCode of 0 or more are stored all the same, after the message.
const StoredRow kStored[] = {
    {"Double", 2.5, "2.5", -1, 0},
    {"Integer", int16_t{-3}, "-3", -1, 0},
    {"Long", int32_t{-70000}, "-70000", -1, 0},
    {"Byte", uint8_t{255}, "255", -1, 0},
    {"Single", 0.1f, "0.1", -1, 0},
    {"DoubleInItsShortestForm", 0.1 + 0.2, "0.30000000000000004", -1, 0},
    {"LargeDouble", 1e20, "1E+20", -1, 0},
    {"True", Variant::boolean(true), "true", -1, 0},
    {"False", Variant::boolean(false), "false", -1, 0},
    {"TextWithoutOuterBlanks", "  with blanks  ", "with blanks", -1, 0},
    {"TabKeptTrailingBlankDropped", "\ttab ", "\ttab", -1, 0},
    {"Date", Variant::Date{45000.5}, "2023-03-15 12:00:00", 7, 0},
    {"Currency", Variant::Currency{15000}, "1.5", 6, 0},
    {"Empty", Variant(), "", 0, 0},
    {"Null", Variant::null(), "", 1, err::kInvalidNull},
    {"Error", Variant::ErrorCode{2042}, "Error 2042", 10, 0},
    {"Object", Variant::Object{}, "", 9, err::kTypeMismatch},
};

class IniStoredValue : public IniTest, public ::testing::WithParamInterface<StoredRow> {};

TEST_P(IniStoredValue, ValueIsStoredInItsTextForm) {
  const StoredRow& row = GetParam();
  // The old value makes a skipped change visible. For Null and Object, whose conversion fails, the
  // lookup must give "" and not "old": the entry is emptied, not kept.
  file() = "[S]\r\nk=old\r\n";
  ASSERT_TRUE(OpenIni(ctx, kPath, false, false));
  OutputIni(ctx, row.value, "S", "k");
  EXPECT_EQ(FindeIniEintrag(ctx, "S", "k", false), row.stored);
  if (row.typeCode >= 0)
    EXPECT_EQ(mp.messages.shown,
              Strings{"Ini Save:  wrong data type  " + std::to_string(row.typeCode)});
  else
    EXPECT_TRUE(mp.messages.shown.empty());
  // Only the rows whose conversion fails are reported; an unusual type that converts, such as
  // Date, shows the message and nothing more.
  if (row.reported != 0) {
    ASSERT_EQ(mp.reports().size(), 1u);
    EXPECT_EQ(mp.reports()[0].number, row.reported);
    EXPECT_EQ(mp.reports()[0].text, "###U:### ###B:false### ###F:0###OutputIni");
  } else {
    EXPECT_TRUE(mp.reports().empty());
  }
  // Holds for every row, including those whose conversion failed.
  EXPECT_EQ(tables().IniGeaendert, kTrue);
}

INSTANTIATE_TEST_SUITE_P(Values, IniStoredValue, ::testing::ValuesIn(kStored), table_test::rowName);

}  // namespace
}  // namespace orlenta::ini
