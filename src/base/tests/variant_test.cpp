/*
 * Checks the Variant conversions and the standard failure texts, mostly with tables of rows. A row
 * names the expected value or the expected failure number, and failureOf turns a thrown Failure
 * into its number so that the two can be compared. Where a row leaves an optional empty, that
 * check is skipped.
 */
#include "base/variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "base/failure.h"

namespace orlenta {
namespace {

// Neither fits a target range, so the conversions tested with them must fail with kOverflow.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The failure number a conversion throws, or nullopt when it succeeds.
template <class F>
std::optional<int32_t> failureOf(F&& convert) {
  // Only Failure is caught; an exception of another type passes through and fails the test.
  try {
    convert();
  } catch (const Failure& f) {
    return f.number();
  }
  return std::nullopt;
}

// The codes are written out as numbers, so renumbering or reordering the types fails here.
TEST(VariantTest, TypeCodes) {
  struct Row {
    Variant value;
    int code;
  } rows[] = {
      {Variant(), 0},
      {Variant::null(), 1},
      {Variant(int16_t{1}), 2},
      {Variant(int32_t{1}), 3},
      {Variant(1.0f), 4},
      {Variant(1.0), 5},
      {Variant(Variant::Currency{10000}), 6},
      {Variant(Variant::Date{1}), 7},
      {Variant("x"), 8},
      {Variant(Variant::Object{}), 9},
      {Variant(Variant::ErrorCode{5}), 10},
      {Variant::boolean(true), 11},
      {Variant(uint8_t{1}), 17},
  };
  for (const Row& r : rows) EXPECT_EQ(static_cast<int>(r.value.type()), r.code);
}

// Currency counts ten-thousandths, so -12345 reads -1.2345 and 20000 reads 2. Dates count days,
// with the fraction as time of day: 2 is 1900-01-01, and the .5 in 45000.5 is noon. A float prints
// in its own precision, 0.1 and not the longer digits of its double value.
TEST(VariantTest, ToText) {
  struct Row {
    Variant value;
    const char* text;
  } rows[] = {
      {Variant(), ""},
      {Variant::boolean(true), "True"},
      {Variant::boolean(false), "False"},
      {Variant(int16_t{-32768}), "-32768"},
      {Variant(int32_t{2147483647}), "2147483647"},
      {Variant(uint8_t{255}), "255"},
      {Variant(2.5), "2.5"},
      {Variant(0.1f), "0.1"},
      {Variant(-3.0), "-3"},
      {Variant(1e20), "1E+20"},
      {Variant(Variant::Currency{-12345}), "-1.2345"},
      {Variant(Variant::Currency{20000}), "2"},
      {Variant(Variant::Date{2}), "1900-01-01"},
      {Variant(Variant::Date{45000.5}), "2023-03-15 12:00:00"},
      {Variant(" a b "), " a b "},
  };
  for (const Row& r : rows) EXPECT_EQ(toText(r.value), r.text) << r.text;
  EXPECT_EQ(failureOf([] { toText(Variant::null()); }), err::kInvalidNull);
  EXPECT_EQ(failureOf([] { toText(Variant(Variant::Object{})); }), err::kTypeMismatch);
}

// Every number other than zero is true, even 1e-300, which would be lost if it were first rounded
// to a float. Text is matched against True and False in any case and otherwise read as a number.
// An empty Variant is false, but an empty string fails.
TEST(VariantTest, ToBoolean) {
  struct Row {
    Variant value;
    std::optional<int16_t> result;
    std::optional<int32_t> failure;
  } rows[] = {
      {Variant(), kFalse, {}},
      {Variant(int16_t{0}), kFalse, {}},
      {Variant(int16_t{1}), kTrue, {}},
      {Variant(-0.0), kFalse, {}},
      {Variant(1e-300), kTrue, {}},
      {Variant("TRUE"), kTrue, {}},
      {Variant("false"), kFalse, {}},
      {Variant("tRuE"), kTrue, {}},
      {Variant("0"), kFalse, {}},
      {Variant("-1"), kTrue, {}},
      {Variant("2.5"), kTrue, {}},
      {Variant("yes"), {}, err::kTypeMismatch},
      {Variant(""), {}, err::kTypeMismatch},
      {Variant::null(), {}, err::kInvalidNull},
  };
  for (const Row& r : rows) {
    if (r.result) {
      EXPECT_EQ(toBoolean(r.value), *r.result);
    }
    if (r.failure) {
      EXPECT_EQ(failureOf([&] { toBoolean(r.value); }), r.failure);
    }
  }
}

// Conversions to 16-bit integer and byte: nearest, halves to even; the boundaries of each
// range, and the values that must fail.
TEST(VariantTest, ToIntegerAndByte) {
  // Ties go to the even neighbour: 1.5 and 2.5 both give 2. At the edges this decides between
  // value and failure: -32768.5 rounds to -32768 and fits, 32767.5 rounds to 32768 and overflows.
  // For a byte, 254.5 gives 254, while 255.5 becomes 256 and fails. True counts as -1, so it fits
  // the integer but not the byte.
  struct Row {
    Variant value;
    std::optional<int16_t> integer;
    std::optional<int32_t> integerFailure;
    std::optional<uint8_t> byte;
    std::optional<int32_t> byteFailure;
  } rows[] = {
      {Variant(0.5), 0, {}, 0, {}},
      {Variant(1.5), 2, {}, 2, {}},
      {Variant(2.5), 2, {}, 2, {}},
      {Variant(-0.5), 0, {}, 0, {}},
      {Variant(-1.5), -2, {}, {}, err::kOverflow},
      {Variant(-32768.5), -32768, {}, {}, err::kOverflow},
      {Variant(32767.5), {}, err::kOverflow, {}, err::kOverflow},
      {Variant(32767.49), 32767, {}, {}, err::kOverflow},
      {Variant(-32769.0), {}, err::kOverflow, {}, err::kOverflow},
      {Variant(int32_t{40000}), {}, err::kOverflow, {}, err::kOverflow},
      {Variant(255.5), 256, {}, {}, err::kOverflow},
      {Variant(254.5), 254, {}, 254, {}},
      {Variant("  12  "), 12, {}, 12, {}},
      {Variant("+7"), 7, {}, 7, {}},
      {Variant("1e3"), 1000, {}, {}, err::kOverflow},
      {Variant("12abc"), {}, err::kTypeMismatch, {}, err::kTypeMismatch},
      {Variant("True"), {}, err::kTypeMismatch, {}, err::kTypeMismatch},
      {Variant(""), {}, err::kTypeMismatch, {}, err::kTypeMismatch},
      {Variant::boolean(true), -1, {}, {}, err::kOverflow},
      {Variant(), 0, {}, 0, {}},
      {Variant::null(), {}, err::kInvalidNull, {}, err::kInvalidNull},
      {Variant(kNaN), {}, err::kOverflow, {}, err::kOverflow},
      {Variant(kInf), {}, err::kOverflow, {}, err::kOverflow},
      {Variant(-kInf), {}, err::kOverflow, {}, err::kOverflow},
      {Variant("1e400"), {}, err::kOverflow, {}, err::kOverflow},
      {Variant(Variant::Currency{25000}), 2, {}, 2, {}},
  };
  for (const Row& r : rows) {
    // toText fails on null, so the trace uses a plain word for that row.
    SCOPED_TRACE(toText(r.value.isNull() ? Variant("null") : r.value));
    if (r.integer) {
      EXPECT_EQ(toInteger(r.value), *r.integer);
    }
    if (r.integerFailure) {
      EXPECT_EQ(failureOf([&] { toInteger(r.value); }), r.integerFailure);
    }
    if (r.byte) {
      EXPECT_EQ(toByte(r.value), *r.byte);
    }
    if (r.byteFailure) {
      EXPECT_EQ(failureOf([&] { toByte(r.value); }), r.byteFailure);
    }
  }
}

TEST(VariantTest, ToSingleAndLong) {
  EXPECT_EQ(toSingle(Variant(int16_t{60})), 60.0f);
  EXPECT_EQ(toSingle(Variant("0.8")), 0.8f);
  EXPECT_EQ(failureOf([] { toSingle(Variant(1e39)); }), err::kOverflow);
  EXPECT_EQ(failureOf([] { toSingle(Variant(kNaN)); }), err::kOverflow);
  EXPECT_EQ(toLong(Variant(int32_t{0xC0C0C0})), 0xC0C0C0);
  EXPECT_EQ(toLong(Variant(2147483647.4)), 2147483647);
  EXPECT_EQ(failureOf([] { toLong(Variant(2147483647.5)); }), err::kOverflow);
}

// The comparison is exact, so the text must carry enough digits to restore the same double,
// including the subnormal 1e-310 and the largest finite value.
TEST(VariantTest, InvariantNumbersReadBack) {
  for (double d : {0.1, 2.5, -3.0, 1.0 / 3.0, 1e-310, 1.7976931348623157e308}) {
    const std::string text = invariantNumber(d);
    EXPECT_EQ(toDouble(Variant(text)), d) << text;
  }
}

TEST(FailureTest, DescriptionsAreStandard) {
  EXPECT_EQ(failure(err::kOverflow).description(), "Overflow");
  EXPECT_EQ(failure(err::kNoSuchMember).description(),
            "Object doesn't support this property or method");
  // The source is spelled out instead of using kOwnSource, so a change to that constant shows up
  // here.
  EXPECT_EQ(failure(err::kSubscript).source(), "XOrlenta");
  EXPECT_EQ(fileFailure(ENOSPC, "files").number(), err::kDiskFull);
  EXPECT_EQ(fileFailure(EACCES, "files").number(), err::kPermissionDenied);
}

}  // namespace
}  // namespace orlenta
