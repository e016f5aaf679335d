#pragma once
// Single-precision arithmetic as the runtime does it: a result beyond the float range is an
// overflow failure and a division by zero fails, instead of giving infinity or NaN.

#include <cmath>

#include "base/failure.h"

namespace orlenta::f32 {

inline float finite(float value) {
  if (!std::isfinite(value)) throw failure(err::kOverflow);
  return value;
}

inline float mul(float a, float b) {
  return finite(a * b);
}

inline float div(float a, float b) {
  if (b == 0) throw failure(err::kDivisionByZero);
  return finite(a / b);
}

}  // namespace orlenta::f32
