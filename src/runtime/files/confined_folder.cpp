#include "runtime/files/confined_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/openat2.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <deque>

namespace orlenta::runtime {

namespace {

constexpr int kMaxLinks = 40;  // as the kernel allows on one name

// Why a name could not be located, raised inside the walk and turned into a Failure or an
// answer at its end.
struct Refusal {
  int error;
  bool outside;
};

[[noreturn]] void refuse(int error, bool outside = false) {
  throw Refusal{error, outside};
}

std::deque<std::string> split(const std::string& text) {
  std::deque<std::string> out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t slash = text.find('/', start);
    if (slash == std::string::npos) slash = text.size();
    std::string part = text.substr(start, slash - start);
    if (!part.empty() && part != ".") out.push_back(std::move(part));
    start = slash + 1;
  }
  return out;
}

std::string readLink(int folder, const std::string& name) {
  std::string target(PATH_MAX, '\0');
  const ssize_t n = ::readlinkat(folder, name.c_str(), target.data(), target.size());
  if (n < 0) refuse(errno);
  if (static_cast<size_t>(n) >= target.size()) refuse(ENAMETOOLONG);
  target.resize(static_cast<size_t>(n));
  return target;
}

// A folder below `parent`, never through a link that may have taken its place.
Descriptor openFolder(int parent, const std::string& name) {
  return Descriptor(::openat(parent, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// A folder just made gets its mode here, not from the umask. Opened O_PATH, since under a
// umask such as 0777 it was made 0000, and its owner cannot open it for reading yet.
Descriptor openMadeFolder(int parent, const std::string& name) {
  Descriptor dir = openFolder(parent, name);
  if (dir.valid() && !setMode(dir.get(), 0700)) refuse(errno);
  return dir;
}

// A folder just made survives a power cut only once its parent holds its name: without this,
// a file in it synced with its folder (a log, the audit before a fold drops its records from
// the journal) would vanish with the folder. A folder whose name cannot be made durable is
// taken away again, so that the next attempt makes it anew.
void keepMadeFolder(int parent, const std::string& name) {
  const Descriptor listing = readableFolder(parent);
  if (listing.valid() && ::fsync(listing.get()) == 0) return;
  const int error = errno;
  ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
  refuse(error);
}

}  // namespace

bool setMode(int fd, mode_t mode) {
  if (::fchmod(fd, mode) == 0) return true;
  // fchmod takes no O_PATH descriptor; its name in /proc leads to what it opened.
  if (errno == EBADF) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::chmod(self.c_str(), mode) == 0) return true;
  }
  return errno == EPERM || errno == EOPNOTSUPP;
}

void failFile(int errnoValue, bool outside) {
  if (outside) throw Failure(err::kPathFileAccess, kLeadsOut, kOwnSource);
  throw fileFailure(errnoValue, kOwnSource);
}

void failNotRegular() {
  throw Failure(err::kPathFileAccess, kNotRegular, kOwnSource);
}

void requireRegular(int fd, struct stat* seen) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) failFile(errno);
  if (!S_ISREG(st.st_mode)) failNotRegular();
  if (seen != nullptr) *seen = st;
}

void requireSingleLink(const struct stat& st) {
  if (st.st_nlink > 1) throw Failure(err::kPathFileAccess, kHardLinked, kOwnSource);
}

Descriptor readableFolder(int folder) {
  return Descriptor(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

std::vector<std::string> namesIn(int folder) {
  std::vector<std::string> names;
  DIR* dir = ::fdopendir(readableFolder(folder).release());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

void writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) failFile(n < 0 ? errno : EIO);
    text.remove_prefix(static_cast<size_t>(n));
  }
}

ConfinedFolder::ConfinedFolder(std::string root) : root_(std::move(root)) {
  while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
  fd_ = Descriptor(::open(root_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (char* real = ::realpath(root_.c_str(), nullptr)) {
    canonical_ = real;
    ::free(real);
  }
}

bool ConfinedFolder::holds(const std::string& path) const {
  if (root_ == "/") return path.size() > 1 && path.front() == '/';
  return path.size() > root_.size() + 1 && path.compare(0, root_.size(), root_) == 0 &&
         path[root_.size()] == '/';
}

std::string ConfinedFolder::below(const std::string& path) const {
  return root_ != "/" && holds(path) ? path.substr(root_.size() + 1) : path;
}

std::vector<std::string> ConfinedFolder::partsBelowRoot(const std::string& path) const {
  if (!holds(path)) refuse(EXDEV, true);
  const std::deque<std::string> parts = split(path.substr(root_ == "/" ? 1 : root_.size() + 1));
  return {parts.begin(), parts.end()};
}

// The folder below the root that `where` names; each part a real folder, opened without
// following a link that may have taken its place since.
Descriptor ConfinedFolder::reopen(const std::vector<std::string>& where) const {
  if (!fd_.valid()) refuse(ENOENT);
  Descriptor dir(::fcntl(fd_.get(), F_DUPFD_CLOEXEC, 0));
  if (!dir.valid()) refuse(errno);
  for (const std::string& part : where) {
    Descriptor next = openFolder(dir.get(), part);
    if (!next.valid()) refuse(errno);
    dir = std::move(next);
  }
  return dir;
}

// An absolute link target is inside when it names the root or something below it.
bool ConfinedFolder::absoluteInside(const std::string& target, std::string& rest) const {
  for (const std::string& base : {canonical_, root_}) {
    if (base.empty() || base.front() != '/') continue;
    if (base == "/") {
      rest = target;
      return true;
    }
    if (target.compare(0, base.size(), base) == 0 &&
        (target.size() == base.size() || target[base.size()] == '/')) {
      rest = target.substr(base.size());
      return true;
    }
  }
  return false;
}

ConfinedFolder::Located ConfinedFolder::tryLocate(const std::string& path,
                                                  bool createFolders) const {
  Located out;
  try {
    out.place = walk(path, createFolders ? Missing::Create : Missing::Fail);
  } catch (const Refusal& r) {
    out.error = r.error;
    out.outside = r.outside;
  }
  return out;
}

ConfinedFolder::Place ConfinedFolder::locate(const std::string& path, bool createFolders) const {
  try {
    return walk(path, createFolders ? Missing::Create : Missing::Fail);
  } catch (const Refusal& r) {
    failFile(r.error, r.outside);
  }
}

ConfinedFolder::Place ConfinedFolder::walk(const std::string& path, Missing missing) const {
  const std::vector<std::string> given = partsBelowRoot(path);
  std::deque<std::string> todo(given.begin(), given.end());
  std::vector<std::string> where;
  Descriptor dir = reopen(where);
  int links = 0;
  while (!todo.empty()) {
    std::string part = std::move(todo.front());
    todo.pop_front();
    if (part == "..") {
      if (where.empty()) refuse(EXDEV, true);
      where.pop_back();
      dir = reopen(where);
      continue;
    }
    struct stat st {};
    const bool found = ::fstatat(dir.get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (!found && errno != ENOENT) refuse(errno);
    if (found && S_ISLNK(st.st_mode)) {
      if (++links > kMaxLinks) refuse(ELOOP);
      std::string target = readLink(dir.get(), part);
      if (target.empty()) refuse(ENOENT);
      if (target.front() == '/') {
        std::string rest;
        if (!absoluteInside(target, rest)) refuse(EXDEV, true);
        target = rest;
        where.clear();
        dir = reopen(where);
      }
      std::deque<std::string> next = split(target);
      todo.insert(todo.begin(), next.begin(), next.end());
      continue;
    }
    if (todo.empty()) return {std::move(dir), std::move(part)};
    if (!found) {
      // A missing folder on the way: "path not found", not "file not found".
      if (missing == Missing::Stop) return {std::move(dir), std::move(part)};
      if (missing == Missing::Fail) refuse(ENOTDIR);
      if (::mkdirat(dir.get(), part.c_str(), 0700) == 0) {
        keepMadeFolder(dir.get(), part);
        dir = openMadeFolder(dir.get(), part);
      } else {
        // Made meanwhile by another hand: used as it is, if it is a folder.
        if (errno != EEXIST) refuse(errno);
        dir = openFolder(dir.get(), part);
      }
    } else {
      dir = openFolder(dir.get(), part);
    }
    if (!dir.valid()) refuse(errno);
    where.push_back(std::move(part));
  }
  refuse(EISDIR);  // the root itself
}

namespace {

// False once the kernel has said it has no openat2 (older than 5.6, or a filter forbids it).
std::atomic<bool> kernelResolvesBeneath{true};

}  // namespace

// The whole name resolved by the kernel in one call, which refuses any step out of the folder
// (a "..", an absolute link, a link leading out) and any /proc link. A link it cannot
// follow (one in the last part, one with an absolute target inside the folder) and every
// failure are left to the walk by hand, which then gives today's answer and its reason.
Descriptor ConfinedFolder::openBeneath(const std::string& path, int flags, struct stat* st) const {
  if (!kernelResolvesBeneath.load(std::memory_order_relaxed) || !fd_.valid() || !holds(path))
    return Descriptor();
  open_how how{};
  how.flags = static_cast<uint64_t>(flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  const std::string below = path.substr(root_ == "/" ? 1 : root_.size() + 1);
  Descriptor fd(
      static_cast<int>(::syscall(SYS_openat2, fd_.get(), below.c_str(), &how, sizeof how)));
  if (!fd.valid()) {
    if (errno == ENOSYS || errno == EPERM) kernelResolvesBeneath = false;
    return Descriptor();
  }
  // Opened without a look first: O_NONBLOCK keeps a FIFO from blocking, and a device inside
  // the folder takes a privileged hand to make. Anything but a regular file is refused here.
  requireRegular(fd.get(), st);
  return fd;
}

Descriptor ConfinedFolder::openFile(const std::string& path, int flags, mode_t mode,
                                    struct stat* st) const {
  if ((flags & (O_CREAT | O_ACCMODE)) == O_RDONLY)
    if (Descriptor fd = openBeneath(path, flags, st); fd.valid()) return fd;
  const Place place = locate(path, (flags & O_CREAT) != 0);
  return openIn(place, flags, mode, nullptr, st);
}

Descriptor ConfinedFolder::openIn(const Place& place, int flags, mode_t mode, bool* created,
                                  struct stat* st) {
  const bool create = (flags & O_CREAT) != 0;
  const int base = (flags & ~(O_CREAT | O_EXCL)) | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  const int folder = place.folder.get();
  const char* name = place.name.c_str();
  if (created != nullptr) *created = false;
  struct stat before {};
  // Nothing but a regular file is opened at all: opening a device may already do something.
  if (::fstatat(folder, name, &before, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(before.st_mode))
    failNotRegular();
  Descriptor fd(::openat(folder, name, base));
  if (!fd.valid() && errno == ENOENT && create) {
    fd = Descriptor(::openat(folder, name, base | O_CREAT | O_EXCL, mode));
    if (fd.valid()) {
      if (created != nullptr) *created = true;
      if (!setMode(fd.get(), mode)) failFile(errno);
    } else if (errno == EEXIST) {
      fd = Descriptor(::openat(folder, name, base));
    }
  }
  if (!fd.valid()) failFile(errno);
  requireRegular(fd.get(), st);
  return fd;
}

Descriptor ConfinedFolder::writtenFolder(const std::string& path) const {
  try {
    return readableFolder(walk(path, Missing::Stop).folder.get());
  } catch (const Refusal&) {
    return Descriptor();
  }
}

Descriptor ConfinedFolder::openRoot() const {
  if (!fd_.valid()) failFile(ENOENT);
  Descriptor dir = readableFolder(fd_.get());
  if (!dir.valid()) failFile(errno);
  return dir;
}

}  // namespace orlenta::runtime
