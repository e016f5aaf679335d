#include "runtime/files/panel_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <cstdio>

namespace orlenta::runtime {

namespace {

Failure lockFailure(const ConfinedFolder& folder, const Failure& why) {
  return Failure(why.number(),
                 "Cannot lock the panel folder " + folder.root() + ": " + why.description(),
                 "PanelLock");
}

}  // namespace

PanelLock::PanelLock(const ConfinedFolder& folder) {
  const std::string path = folder.root() + "/" + kLockFile;
  try {
    fd_ = folder.openFile(path, O_RDWR | O_CREAT);
  } catch (const Failure& f) {
    if (f.number() != err::kPermissionDenied) throw lockFailure(folder, f);
    // A folder this panel cannot write to: an existing lock file still locks; without one the
    // panel runs (and every save of it fails), saying that it has no lock.
    try {
      fd_ = folder.openFile(path, O_RDONLY);
    } catch (const Failure&) {
      std::fprintf(stderr,
                   "orlenta: %s: cannot create the lock file (%s): running without a lock\n",
                   folder.root().c_str(), f.description().c_str());
      return;
    }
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
