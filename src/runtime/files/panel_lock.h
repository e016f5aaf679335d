#pragma once
// One writer per panel folder: a running panel holds an advisory lock (flock) on a lock file
// inside the folder for as long as it runs, so that a second panel on the same folder stops
// before it reads or writes anything, instead of saving over the first one's changes.

#include <string>

#include "runtime/files/confined_folder.h"

namespace orlenta::runtime {

// The lock file, in the panel folder itself.
inline constexpr const char* kLockFile = ".orlenta.lock";

class PanelLock {
 public:
  // Takes the lock at once or throws a Failure naming the folder: another panel holds it,
  // or the lock file cannot be created or opened.
  explicit PanelLock(const ConfinedFolder& folder);

 private:
  Descriptor fd_;
};

}  // namespace orlenta::runtime
