#pragma once
// What the controller's process image means for the screen's five levels. While no change
// waits, values that moved in the controller (or came in for the first time) are read again,
// as a reading of the values would; while changes wait, the operator's edits stay and the
// levels whose values moved are marked, so that the notice at OK is no surprise. A level
// whose values were not read yet is marked as such.

#include "base/indexed.h"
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

}  // namespace orlenta::session
