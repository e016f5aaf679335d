/*
 * Sums up the variables of each level into one mark, where unread outranks moved, and turns the
 * known bits of the screen's state into the flags it does not know.
 */
#include "session/live_levels.h"

#include "base/variable_names.h"

namespace orlenta::session {

namespace {

// Tries the level's five names and stops at the first that passes.
template <class Test>
bool anyValueOf(int16_t level, Test&& test) {
  if (test(vars::passwort(level)) || test(vars::tastatur(level))) return true;
  for (int k = 1; k <= 3; ++k)
    if (test(vars::schluessel(level, k))) return true;
  return false;
}

}  // namespace

LiveLevels liveLevels(const runtime::ModbusVariables& controller, bool changesWait) {
  LiveLevels live;
  live.marks.fill(LevelMark::None);
  for (int16_t i = 1; i <= 5; ++i) {
    const bool moved = anyValueOf(i, [&](const std::string& n) { return controller.moved(n); });
    if (anyValueOf(i, [&](const std::string& n) { return controller.unread(n); }))
      live.marks(i) = LevelMark::Unread;
    else if (moved && changesWait)
      live.marks(i) = LevelMark::Moved;
    // One moved level is enough, even one marked Unread, as long as no change waits.
    live.reread = live.reread || (moved && !changesWait);
  }
  return live;
}

UnknownFlags unknownFlags(const InstanceState& state) {
  // The password is a text and no flag, so its bit is never reported as unknown.
  constexpr uint8_t kFlags = kAllLevelValues & ~kPasswordValue;
  UnknownFlags unknown;
  for (int16_t i = kFirstLevel; i <= kLastLevel; ++i)
    unknown(i) = static_cast<uint8_t>(kFlags & ~state.known(i));
  return unknown;
}

}  // namespace orlenta::session
