#include "base/int16.h"

#include <gtest/gtest.h>

namespace orlenta {
namespace {

TEST(Int16Test, ResultsOutsideTheRangeOverflow) {
  EXPECT_EQ(i16::add(32766, 1), 32767);
  EXPECT_THROW(i16::add(32767, 1), Failure);
  EXPECT_EQ(i16::sub(-32767, 1), -32768);
  EXPECT_THROW(i16::sub(-32768, 1), Failure);
  EXPECT_EQ(i16::mul(318, 100), 31800);
  EXPECT_THROW(i16::mul(328, 100), Failure);
  EXPECT_THROW(i16::mul(-32768, -1), Failure);
  // The footer code of machine 318: 318 x 100 fits, adding 1010 does not.
  try {
    i16::add(i16::mul(318, 100), 1010);
    ADD_FAILURE();
  } catch (const Failure& f) {
    EXPECT_EQ(f.number(), err::kOverflow);
  }
}

}  // namespace
}  // namespace orlenta
