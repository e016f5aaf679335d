#pragma once
// One writer per panel folder: a running panel holds an advisory lock (flock) on the panel
// folder itself for as long as it runs, so that a second panel on the same folder stops before
// it reads or writes anything, instead of saving over the first one's changes. The folder is
// what no one can remove, replace or take over while the panel runs in it (a lock file could
// be removed, linked elsewhere or left owned by another user); and since flock belongs to the
// open folder, two locks in one process exclude each other too.

#include "runtime/files/confined_folder.h"

namespace orlenta::runtime {

class PanelLock {
 public:
  // Takes the lock at once or throws a Failure naming the folder: another panel holds it
  // ("The panel folder DIR is in use by another panel"), or the folder cannot be opened or
  // locked (with the cause).
  explicit PanelLock(const ConfinedFolder& folder);

 private:
  Descriptor fd_;
};

}  // namespace orlenta::runtime
