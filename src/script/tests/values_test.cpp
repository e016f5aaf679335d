// Values in scripts, at the boundaries of their types.

#include <gtest/gtest.h>

#include "base/tests/row_name.h"
#include "script/values.h"

namespace orlenta::script {
namespace {

// One row: the word as it stands after splitting, its quotes removed and `quoted` telling whether
// it had them, and the Variant it must become.
struct ValueCase {
  const char* name;
  const char* word;
  bool quoted;
  Variant value;
};

// gtest calls this to print a row in its messages; without it a failing row would appear as the
// raw bytes of the struct.
void PrintTo(const ValueCase& c, std::ostream* os) {
  *os << c.name;
}

class ScriptValues : public testing::TestWithParam<ValueCase> {};

TEST_P(ScriptValues, ParseToTheirType) {
  const Variant v = parseValue(Word{GetParam().word, GetParam().quoted, 0});
  // The type is checked apart from the value, so that a right number in the wrong width, such as 7
  // as a long, fails here whatever == makes of it.
  EXPECT_EQ(v.type(), GetParam().value.type()) << GetParam().word;
  EXPECT_EQ(v, GetParam().value) << GetParam().word;
}

// The limits come in pairs: 32767 stays 16-bit, 32768 becomes a long. In the last row UTF-8 C3 BC
// becomes the single byte FC, and E2 82 AC becomes 80. Its literals are split before the "e"
// because a hex escape takes in every hex digit that follows it.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, ScriptValues,
    testing::Values(ValueCase{"Int16Max", "32767", false, int16_t{32767}},
                    ValueCase{"Int16Min", "-32768", false, int16_t{-32768}},
                    ValueCase{"AboveInt16IsLong", "32768", false, int32_t{32768}},
                    ValueCase{"BelowInt16IsLong", "-32769", false, int32_t{-32769}},
                    ValueCase{"PlusSign", "+7", false, int16_t{7}},
                    ValueCase{"Int32Max", "2147483647", false, int32_t{2147483647}},
                    ValueCase{"Decimal", "2.5", false, 2.5},
                    ValueCase{"LeadingPoint", "-.5", false, -0.5},
                    ValueCase{"Exponent", "1e3", false, 1000.0},
                    ValueCase{"QuotedNumberIsText", "12", true, Variant("12")},
                    ValueCase{"True", "true", false, Variant::boolean(true)},
                    ValueCase{"False", "false", false, Variant::boolean(false)},
                    ValueCase{"QuotedTrueIsText", "true", true, Variant("true")},
                    ValueCase{"Null", "null", false, Variant::null()},
                    ValueCase{"Empty", "empty", false, Variant::empty()},
                    ValueCase{"TextInTheCodePage",
                              "Gr\xC3\xBC\xC3\x9F"
                              "e \xE2\x82\xAC",
                              true,
                              Variant("Gr\xFC\xDF"
                                      "e \x80")}),
    table_test::rowName);

// A text the code page cannot hold, or that is no UTF-8, never reaches the store.
TEST(ScriptValues, RefusesTextsOutsideTheCodePage) {
  // In turn: a well-formed character the code page lacks, a lead byte without its continuation,
  // and a byte that occurs nowhere in UTF-8.
  for (const char* word : {"\xE6\x97\xA5", "\xC3", "a\xFF"})
    EXPECT_THROW(parseValue(Word{word, true, 0}), Malformed) << word;
}

TEST(ScriptValues, RefusesWhatIsNoValue) {
  // The first two are one past the 32-bit limits and must not turn into a Double instead. 0x10,
  // inf and nan are spellings the C library's number parsing would take, and True differs from a
  // valid word only in case.
  for (const char* word : {"2147483648", "-2147483649", "99999999999999999999", "1e999", "0x10",
                           "--1", "1e", ".", "abc", "True", "1.2.3", "inf", "nan"})
    EXPECT_THROW(parseValue(Word{word, false, 0}), Malformed) << word;
}

}  // namespace
}  // namespace orlenta::script
