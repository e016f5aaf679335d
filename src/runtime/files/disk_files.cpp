#include "runtime/files/disk_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>

#include "base/failure.h"
#include "runtime/files/file_limits.h"

namespace orlenta::runtime {

namespace {

[[noreturn]] void fail(int errnoValue) {
  throw fileFailure(errnoValue, kOwnSource);
}

// A name the system calls would read differently: an embedded NUL would cut it short.
bool usableName(const std::string& path) {
  return !path.empty() && path.find('\0') == std::string::npos;
}

class DiskLineReader : public LineReader {
 public:
  DiskLineReader(int fd, off_t size, const ReadLimit& limit)
      : fd_(fd),
        limit_(limit),
        left_(static_cast<uint64_t>(size)),
        chunk_(std::clamp<uint64_t>(left_, 1, DiskFiles::kReadChunk)),
        buffer_(new char[chunk_]) {}

  bool readLine(std::string& line) override {
    line.clear();
    bool any = false;
    for (;;) {
      if (pos_ == end_ && !fill()) return any;
      any = true;
      const char* begin = buffer_.get() + pos_;
      const size_t lf = nextLineFeed();
      const void* cr = std::memchr(begin, '\r', lf - pos_);
      const size_t stop = cr != nullptr ? static_cast<const char*>(cr) - buffer_.get() : lf;
      line.append(begin, stop - pos_);
      if (line.size() > limit_.line) failLineTooLong(limit_);
      if (stop == end_) {
        pos_ = end_;
        continue;
      }
      pos_ = stop + 1;
      if (buffer_[stop] == '\r') {
        if (pos_ == end_ && !fill()) return true;
        if (buffer_[pos_] == '\n') ++pos_;
      }
      return true;
    }
  }

 private:
  // Reads no further than the file's size when it was opened: a file that keeps growing cannot
  // keep the reader going, and the usual end costs no extra read.
  bool fill() {
    pos_ = 0;
    end_ = 0;
    lfKnown_ = false;
    while (left_ > 0) {
      const ssize_t n = ::read(fd_.get(), buffer_.get(), std::min<uint64_t>(chunk_, left_));
      if (n > 0) {
        end_ = static_cast<size_t>(n);
        left_ -= end_;
        return true;
      }
      if (n == 0) left_ = 0;
      if (n < 0 && errno != EINTR) fail(errno);
    }
    return false;
  }

  // The next line feed at or after pos_, or end_. Remembered, so that a file of lone CRs is
  // not searched to the end of the buffer once per line.
  size_t nextLineFeed() {
    if (!lfKnown_ || lf_ < pos_) {
      const void* p = std::memchr(buffer_.get() + pos_, '\n', end_ - pos_);
      lf_ = p != nullptr ? static_cast<const char*>(p) - buffer_.get() : end_;
      lfKnown_ = true;
    }
    return lf_;
  }

  Descriptor fd_;
  ReadLimit limit_;
  uint64_t left_;
  size_t chunk_;
  std::unique_ptr<char[]> buffer_;
  size_t pos_ = 0;
  size_t end_ = 0;
  size_t lf_ = 0;
  bool lfKnown_ = false;
};

// The hidden name of a temporary copy of `name`: a mark of this program's own and six random
// characters. Short enough for any file-name limit however long the name is.
std::string temporaryPrefix(const std::string& name) {
  return "." + name.substr(0, 200) + ".orlenta-";
}
constexpr size_t kRandomCharacters = 6;

std::string randomCharacters() {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 random{std::random_device{}()};
  std::string out;
  for (size_t i = 0; i < kRandomCharacters; ++i)
    out += kAlphabet[random() % (sizeof kAlphabet - 1)];
  return out;
}

void writeAll(int fd, const std::string& bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fail(n < 0 ? errno : EIO);
    p += n;
    left -= static_cast<size_t>(n);
  }
}

// A temporary file beside the target, removed again unless it was renamed into place.
class TemporaryFile {
 public:
  TemporaryFile(int folder, const std::string& name) : folder_(folder) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string candidate = temporaryPrefix(name) + randomCharacters();
      fd_ = ::openat(folder, candidate.c_str(),
                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd_ >= 0) {
        name_ = std::move(candidate);
        return;
      }
      if (errno != EEXIST) fail(errno);
    }
    fail(EEXIST);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!name_.empty()) ::unlinkat(folder_, name_.c_str(), 0);
  }

  int fd() const { return fd_; }

  void write(const std::string& contents) { writeAll(fd_, contents); }

  void syncAndClose(bool sync = true) {
    if (sync && ::fsync(fd_) != 0) fail(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) fail(errno);
  }

  void renamedTo(const std::string& target) {
    if (::renameat(folder_, name_.c_str(), folder_, target.c_str()) != 0) fail(errno);
    name_.clear();
  }

 private:
  int folder_;
  int fd_ = -1;
  std::string name_;
};

// Removes what saves killed half-way left beside the file: hidden full copies of it (the
// passwords in plain text among them) that would otherwise pile up with every crash. Only
// copies this program made of this file: its mark in the name, a regular file, our own.
// Best effort: a leftover that cannot be removed stays for the next save.
void removeLeftovers(int folder, const std::string& name) {
  const std::string prefix = temporaryPrefix(name);
  for (const std::string& file : namesIn(folder)) {
    struct stat st {};
    if (file.size() == prefix.size() + kRandomCharacters &&
        file.compare(0, prefix.size(), prefix) == 0 &&
        ::fstatat(folder, file.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        st.st_uid == ::geteuid())
      ::unlinkat(folder, file.c_str(), 0);
  }
}

// The permission bits (and owner) of the file being replaced. A file this process may not
// write stays as it is, although the rename itself would not need its permission.
struct Keep {
  bool existing = false;
  struct stat st {};
};

Keep existingFile(int folder, const std::string& name) {
  Keep keep;
  if (::fstatat(folder, name.c_str(), &keep.st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) fail(errno);
    return keep;
  }
  if (!S_ISREG(keep.st.st_mode)) failNotRegular();
  if (::faccessat(folder, name.c_str(), W_OK, AT_EACCESS) != 0) fail(errno);
  keep.existing = true;
  return keep;
}

void applyKept(int fd, const Keep& keep) {
  if (keep.existing && ::fchown(fd, keep.st.st_uid, keep.st.st_gid) != 0) {
    // Only a privileged process may give a file away; the new file then stays ours.
  }
  const mode_t mode = keep.existing ? keep.st.st_mode & 0777 : 0600;
  // File systems without permission bits refuse it; the file then has none to keep.
  if (!setMode(fd, mode)) fail(errno);
}

}  // namespace

DiskFiles::DiskFiles(std::string root) : folder_(std::move(root)) {}

Failure DiskFiles::naming(const Failure& f, const std::string& path) const {
  return Failure(f.number(), folder_.below(path) + ": " + systemReason(f), f.source(),
                 f.systemError());
}

Descriptor DiskFiles::openWithin(const std::string& path, uint64_t limit, off_t& size) const {
  struct stat st {};
  Descriptor fd = folder_.openFile(path, O_RDONLY, 0600, &st);
  ReadLimit within = readLimitFor(path);
  within.bytes = std::min(within.bytes, limit);
  if (static_cast<uint64_t>(st.st_size) > within.bytes)
    failTooLarge(within, static_cast<uint64_t>(st.st_size));
  size = st.st_size;
  return fd;
}

std::unique_ptr<LineReader> DiskFiles::openForReading(const std::string& path) {
  if (!usableName(path)) return nullptr;
  try {
    off_t size = 0;
    Descriptor fd = openWithin(path, UINT64_MAX, size);
    return std::make_unique<DiskLineReader>(fd.release(), size, readLimitFor(path));
  } catch (const Failure&) {
    return nullptr;
  }
}

std::optional<std::string> DiskFiles::readAll(const std::string& path, size_t limit) {
  if (!usableName(path)) return std::nullopt;
  try {
    off_t size = 0;
    const Descriptor fd = openWithin(path, limit, size);
    std::string bytes;
    char chunk[64 * 1024];
    for (;;) {
      const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return std::nullopt;
      if (n == 0) return bytes;
      // A file that grew since it was opened is held to the limit too.
      if (bytes.size() + static_cast<size_t>(n) > limit) return std::nullopt;
      bytes.append(chunk, static_cast<size_t>(n));
    }
  } catch (const Failure&) {
    return std::nullopt;
  }
}

std::optional<std::string> DiskFiles::readContents(const std::string& path) {
  if (!usableName(path)) return std::nullopt;
  Descriptor fd;
  off_t size = 0;
  try {
    fd = openWithin(path, UINT64_MAX, size);
  } catch (const Failure&) {
    return std::nullopt;
  }
  // One read as a rule: the file as long as it was when opened.
  std::string contents(static_cast<size_t>(size), '\0');
  size_t got = 0;
  while (got < contents.size()) {
    const ssize_t n = ::read(fd.get(), contents.data() + got, contents.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail(errno);
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  contents.resize(got);
  return contents;
}

void DiskFiles::appendDurably(const std::string& path, const std::string& bytes) try {
  if (!usableName(path)) fail(path.empty() ? ENOENT : EINVAL);
  const ConfinedFolder::Place place = folder_.locate(path);
  const Descriptor dir = readableFolder(place.folder.get());
  if (!dir.valid()) fail(errno);
  const ConfinedFolder::Place in{Descriptor(::dup(dir.get())), place.name};
  bool created = false;
  const Descriptor fd = ConfinedFolder::openIn(in, O_WRONLY | O_APPEND | O_CREAT, 0600, &created);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) fail(errno);
  requireSingleLink(st);
  try {
    writeAll(fd.get(), bytes);
    if (::fdatasync(fd.get()) != 0) fail(errno);
  } catch (...) {
    // Best effort: the next append must not follow half a record.
    if (::ftruncate(fd.get(), st.st_size) == 0) ::fsync(fd.get());
    throw;
  }
  // A new file survives a power cut only once its folder holds its name.
  if (created && ::fsync(dir.get()) != 0) fail(errno);
} catch (const Failure& f) {
  throw naming(f, path);
}

void DiskFiles::replaceContents(const std::string& path, const std::string& contents) {
  replace(path, contents, Durability::Durable);
}

void DiskFiles::replace(const std::string& path, const std::string& contents,
                        Durability durability) try {
  const bool durable = durability == Durability::Durable;
  if (!usableName(path)) fail(path.empty() ? ENOENT : EINVAL);
  const ConfinedFolder::Place place = folder_.locate(path);
  const Keep keep = existingFile(place.folder.get(), place.name);
  // The folder open for reading: a descriptor that only names it cannot be synced.
  const Descriptor dir = readableFolder(place.folder.get());
  if (!dir.valid()) fail(errno);

  TemporaryFile temporary(dir.get(), place.name);
  applyKept(temporary.fd(), keep);
  temporary.write(contents);
  temporary.syncAndClose(durable);
  temporary.renamedTo(place.name);
  if (durable && ::fsync(dir.get()) != 0) fail(errno);
  removeLeftovers(dir.get(), place.name);
} catch (const Failure& f) {
  throw naming(f, path);
}

void DiskFiles::syncCopy(const std::string& path) try {
  if (!usableName(path)) fail(path.empty() ? ENOENT : EINVAL);
  if (!exists(path)) return;
  const ConfinedFolder::Located at = folder_.tryLocate(path);
  if (at.error != 0) fail(at.error);
  const ConfinedFolder::Place& place = at.place;
  const Descriptor dir = readableFolder(place.folder.get());
  if (!dir.valid()) fail(errno);
  const Descriptor fd(::openat(dir.get(), place.name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.valid()) {
    if (errno == ENOENT) return;
    fail(errno);
  }
  if (::fsync(fd.get()) != 0) fail(errno);
  if (::fsync(dir.get()) != 0) fail(errno);
} catch (const Failure& f) {
  throw naming(f, path);
}

bool DiskFiles::exists(const std::string& path) {
  if (!usableName(path)) return false;
  const ConfinedFolder::Located at = folder_.tryLocate(path);
  // A link that leads out stands there, although it is never followed.
  if (at.outside) return true;
  if (at.error != 0) return at.error != ENOENT && at.error != ENOTDIR;
  struct stat st {};
  if (::fstatat(at.place.folder.get(), at.place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
    return true;
  // A name that cannot be examined (a folder without search permission) may well hold a file.
  return errno != ENOENT && errno != ENOTDIR;
}

std::string DiskFiles::whyUnreadable(const std::string& path) {
  if (!usableName(path)) return standardDescription(err::kBadFileName);
  try {
    off_t size = 0;
    openWithin(path, UINT64_MAX, size);
    return {};
  } catch (const Failure& f) {
    return f.description();
  }
}

}  // namespace orlenta::runtime
