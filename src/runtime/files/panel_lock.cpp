#include "runtime/files/panel_lock.h"

#include <sys/file.h>

#include <cerrno>

namespace orlenta::runtime {

namespace {

Failure lockFailure(const ConfinedFolder& folder, const Failure& why) {
  return Failure(why.number(),
                 "Cannot lock the panel folder " + folder.root() + ": " + why.description(),
                 "PanelLock");
}

}  // namespace

PanelLock::PanelLock(const ConfinedFolder& folder) {
  try {
    // A description of its own, so that a second lock in this process is refused as well.
    fd_ = folder.openRoot();
  } catch (const Failure& f) {
    throw lockFailure(folder, f);
  }
  while (::flock(fd_.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK)
      throw Failure(err::kPermissionDenied,
                    "The panel folder " + folder.root() + " is in use by another panel",
                    "PanelLock");
    throw lockFailure(folder, fileFailure(errno, "PanelLock"));
  }
}

}  // namespace orlenta::runtime
