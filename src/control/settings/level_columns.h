#pragma once
// Loops over the level columns stop at the columns that exist. A level beyond them costs one
// Subscript out of range report, not one for every element of every missing column: a level
// far outside 0 to 5 (-32768 or 32767) would otherwise send some hundred thousand reports and
// stall the panel on every touch.

#include <cstdint>

#include "control/instance/instance.h"
#include "control/support/procedure.h"

namespace orlenta {

// The last column of a loop counting up from 1.
inline int16_t toExistingColumn(Procedure& p, int16_t last) {
  if (last <= kLastLevel) return last;
  p.report(failure(err::kSubscript));
  return kLastLevel;
}

// The last column of a loop counting down from 5.
inline int16_t fromExistingColumn(Procedure& p, int16_t last) {
  if (last >= kFirstLevel) return last;
  p.report(failure(err::kSubscript));
  return kFirstLevel;
}

}  // namespace orlenta
