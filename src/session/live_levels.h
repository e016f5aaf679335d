#pragma once
// What the controller's process image means for the screen's five levels. While no change
// waits, values that moved in the controller (or came in for the first time) are read again,
// as a reading of the values would; while changes wait, the operator's edits stay and the
// levels whose values moved are marked, so that the notice at OK is no surprise. A level
// whose values were not read yet is marked as such, and so is every flag the screen does not
// know.

#include "base/indexed.h"
#include "control/instance/instance.h"
#include "runtime/controller/modbus_variables.h"

namespace orlenta::session {

enum class LevelMark { None, Unread, Moved };

using LevelMarks = Indexed<LevelMark, 1, 5>;

struct LiveLevels {
  LevelMarks marks;
  // Nothing waits and some level's values moved: read them again.
  bool reread = false;
};

LiveLevels liveLevels(const runtime::ModbusVariables& controller, bool changesWait);

// The flags of each level that the screen does not know (LevelValue bits of the instance
// state): their reading failed or has not come, the controller offline or not read yet. The
// table then holds an earlier value, mostly False, which the keys must not pass off as a flag
// that is off: a host draws them as unknown.
using UnknownFlags = Indexed<uint8_t, 1, 5>;

UnknownFlags unknownFlags(const InstanceState& state);

}  // namespace orlenta::session
