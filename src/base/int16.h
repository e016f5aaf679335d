#pragma once
// 16-bit signed arithmetic whose results outside -32768..32767 are overflow failures.
// C++ promotes short operands to int, so plain expressions would never overflow and would
// silently truncate when stored; every 16-bit sum, difference and product goes through here.

#include <cstdint>
#include <limits>

#include "base/failure.h"

namespace orlenta::i16 {

inline int16_t narrow(long long value) {
  if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max())
    throw failure(err::kOverflow);
  return static_cast<int16_t>(value);
}

inline int16_t add(int16_t a, int16_t b) {
  return narrow(static_cast<long long>(a) + b);
}
inline int16_t sub(int16_t a, int16_t b) {
  return narrow(static_cast<long long>(a) - b);
}
inline int16_t mul(int16_t a, int16_t b) {
  return narrow(static_cast<long long>(a) * b);
}

}  // namespace orlenta::i16
