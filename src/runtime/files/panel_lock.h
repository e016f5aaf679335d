#pragma once
// One writer per panel folder: a running panel holds an advisory lock (flock) on the panel
// folder itself for as long as it runs, so that a second panel on the same folder stops before
// it reads or writes anything, instead of saving over the first one's changes. The folder is
// what no one can remove, replace or take over while the panel runs in it (a lock file could
// be removed, linked elsewhere or left owned by another user); and since flock belongs to the
// open folder, two locks in one process exclude each other too.
//
// Links inside the folder may lead into another panel folder below it (Parameter ->
// sub/Parameter): that one has a lock of its own. So the panel also locks each folder it
// writes in, as the links lead to it, and a panel on the other folder, which locks the same
// one, is refused.

#include <string>
#include <vector>

#include "runtime/files/confined_folder.h"

namespace orlenta::runtime {

class PanelLock {
 public:
  // Takes the lock at once or throws a Failure naming the folder: another panel holds it
  // ("The panel folder DIR is in use by another panel"), or the folder cannot be opened or
  // locked (with the cause). Then locks the folder each of the `written` files (full paths)
  // goes to (ConfinedFolder::writtenFolder), or throws naming the panel that holds it.
  PanelLock(const ConfinedFolder& folder, const std::vector<std::string>& written = {});

 private:
  void lockWritten(const ConfinedFolder& folder, const std::string& path);

  Descriptor fd_;
  std::vector<Descriptor> written_;
};

}  // namespace orlenta::runtime
