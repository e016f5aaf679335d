#include "runtime/files/panel_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

#include "runtime/files/lock_holder.h"

namespace orlenta::runtime {

namespace {

Failure lockFailure(const ConfinedFolder& folder, const Failure& why) {
  return Failure(why.number(),
                 "Cannot lock the panel folder " + folder.root() + ": " + why.description(),
                 "PanelLock");
}

// Takes the lock at once: false when another holds it, a Failure for any other cause.
bool locked(const ConfinedFolder& folder, int fd) {
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return false;
    throw lockFailure(folder, fileFailure(errno, "PanelLock"));
  }
  return true;
}

bool same(int a, int b) {
  struct stat sa {
  }, sb{};
  return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace

PanelLock::PanelLock(const ConfinedFolder& folder, const std::vector<std::string>& written) {
  try {
    // A description of its own, so that a second lock in this process is refused as well.
    fd_ = folder.openRoot();
  } catch (const Failure& f) {
    throw lockFailure(folder, f);
  }
  if (!locked(folder, fd_.get())) {
    // A panel on a folder around this one, whose links lead into it, holds it as its own.
    const std::optional<std::string> holder = lockHoldersPanel(fd_.get());
    const Descriptor held(holder ? ::open(holder->c_str(), O_PATH | O_CLOEXEC) : -1);
    const bool elsewhere = held.valid() && !same(held.get(), fd_.get());
    throw Failure(err::kPermissionDenied,
                  "The panel folder " + folder.root() + " is in use by another panel" +
                      (elsewhere ? " (the panel on " + *holder + ")" : std::string()),
                  "PanelLock");
  }
  for (const std::string& path : written) lockWritten(folder, path);
}

// A folder that cannot be opened is left: the writes in it fail and are reported.
void PanelLock::lockWritten(const ConfinedFolder& folder, const std::string& path) {
  Descriptor dir = folder.writtenFolder(path);
  if (!dir.valid() || same(dir.get(), fd_.get())) return;
  for (const Descriptor& held : written_)
    if (same(dir.get(), held.get())) return;
  if (!locked(folder, dir.get())) {
    const std::optional<std::string> holder = lockHoldersPanel(dir.get());
    throw Failure(err::kPermissionDenied,
                  "The panel folder " + folder.root() +
                      " is in use by another panel: " + folder.below(path) + " is written by " +
                      (holder ? "the panel on " + *holder : std::string("it")),
                  "PanelLock");
  }
  written_.push_back(std::move(dir));
}

}  // namespace orlenta::runtime
