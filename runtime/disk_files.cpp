#include "runtime/disk_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "support/failure.h"

namespace orlenta::runtime {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(int errnoValue) {
  throw fileFailure(errnoValue, kOwnSource);
}

// A name the system calls would read differently: an embedded NUL would cut it short.
bool usableName(const std::string& path) {
  return !path.empty() && path.find('\0') == std::string::npos;
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

class DiskLineReader : public LineReader {
 public:
  DiskLineReader(int fd, off_t size)
      : fd_(fd),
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
  uint64_t left_;
  size_t chunk_;
  std::unique_ptr<char[]> buffer_;
  size_t pos_ = 0;
  size_t end_ = 0;
  size_t lf_ = 0;
  bool lfKnown_ = false;
};

// The file a name finally stands for, following symbolic links; a link to a missing file
// names that missing file.
fs::path linkTarget(const std::string& name) {
  fs::path p(name);
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(p, ec)) || ec) return p;
    const fs::path to = fs::read_symlink(p, ec);
    if (ec) fail(ec.value());
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
  fail(ELOOP);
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
  TemporaryFile(const fs::path& folder, const std::string& name) {
    // Hidden, and short enough for any file-name limit however long the target's name is.
    std::string hidden(".");
    hidden.append(name, 0, 200).append(".XXXXXX");
    std::string pattern = (folder / hidden).string();
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) fail(errno);
    path_ = std::move(pattern);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }

  void write(const std::string& contents) { writeAll(fd_, contents); }

  void syncAndClose() {
    if (::fsync(fd_) != 0) fail(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) fail(errno);
  }

  void renamedTo(const fs::path& target) {
    if (::rename(path_.c_str(), target.c_str()) != 0) fail(errno);
    path_.clear();
  }

 private:
  int fd_ = -1;
  std::string path_;
};

// Removes what saves killed half-way left beside the file: hidden full copies of it (the
// passwords in plain text among them) that would otherwise pile up with every crash. Best
// effort: a leftover that cannot be removed stays for the next save.
void removeLeftovers(const fs::path& folder, const std::string& name) {
  const std::string prefix = "." + name.substr(0, 200) + ".";
  const size_t length = prefix.size() + 6;  // mkostemp's six characters
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    const std::string file = entry.path().filename().string();
    if (file.size() == length && file.compare(0, prefix.size(), prefix) == 0 &&
        entry.is_regular_file(ec) && !entry.is_symlink(ec))
      fs::remove(entry.path(), ec);
  }
}

// The permission bits (and owner) of the file being replaced. A file this process may not
// write stays as it is, although the rename itself would not need its permission.
struct Keep {
  bool existing = false;
  struct stat st {};
};

Keep existingFile(const fs::path& target) {
  Keep keep;
  if (::stat(target.c_str(), &keep.st) != 0) {
    if (errno != ENOENT) fail(errno);
    return keep;
  }
  if (S_ISDIR(keep.st.st_mode)) fail(EISDIR);
  if (!S_ISREG(keep.st.st_mode)) throw failure(err::kPathFileAccess);
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) fail(errno);
  keep.existing = true;
  return keep;
}

void applyKept(int fd, const Keep& keep) {
  if (keep.existing && ::fchown(fd, keep.st.st_uid, keep.st.st_gid) != 0) {
    // Only a privileged process may give a file away; the new file then stays ours.
  }
  const mode_t mode = keep.existing ? keep.st.st_mode & 0777 : 0600;
  // File systems without permission bits refuse fchmod; the file then has none to keep.
  if (::fchmod(fd, mode) != 0 && errno != EPERM && errno != EOPNOTSUPP) fail(errno);
}

// A regular file opened for reading, with its size; -1 for anything else.
int openRegular(const std::string& path, off_t& size) {
  if (!usableName(path)) return -1;
  // O_NONBLOCK: a FIFO under the name must not block the panel; regular files ignore it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  size = st.st_size;
  return fd;
}

void syncFolderOf(const std::string& path) {
  const fs::path file(path);
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  const Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0 || ::fsync(dir.get()) != 0) fail(errno);
}

}  // namespace

std::unique_ptr<LineReader> DiskFiles::openForReading(const std::string& path) {
  off_t size = 0;
  const int fd = openRegular(path, size);
  if (fd < 0) return nullptr;
  return std::make_unique<DiskLineReader>(fd, size);
}

std::optional<std::string> DiskFiles::readContents(const std::string& path) {
  off_t size = 0;
  const Descriptor fd(openRegular(path, size));
  if (fd.get() < 0) return std::nullopt;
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

void DiskFiles::appendDurably(const std::string& path, const std::string& bytes) {
  if (!usableName(path)) fail(path.empty() ? ENOENT : EINVAL);
  const Descriptor fd(::open(
      path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600));
  if (fd.get() < 0) fail(errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) fail(errno);
  if (!S_ISREG(st.st_mode)) throw failure(err::kPathFileAccess);
  try {
    writeAll(fd.get(), bytes);
    if (::fsync(fd.get()) != 0) fail(errno);
  } catch (...) {
    // Best effort: the next append must not follow half a record.
    if (::ftruncate(fd.get(), st.st_size) == 0) ::fsync(fd.get());
    throw;
  }
  if (st.st_size == 0) syncFolderOf(path);
}

void DiskFiles::replaceContents(const std::string& path, const std::string& contents) {
  if (!usableName(path)) fail(path.empty() ? ENOENT : EINVAL);
  const fs::path target = linkTarget(path);
  if (!target.has_filename()) fail(EISDIR);
  const Keep keep = existingFile(target);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) fail(errno == ENOENT ? ENOTDIR : errno);

  TemporaryFile temporary(folder, target.filename().string());
  applyKept(temporary.fd(), keep);
  temporary.write(contents);
  temporary.syncAndClose();
  temporary.renamedTo(target);
  if (::fsync(dir.get()) != 0) fail(errno);
  removeLeftovers(folder, target.filename().string());
}

bool DiskFiles::exists(const std::string& path) {
  if (!usableName(path)) return false;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return true;
  // A name that cannot be examined (a folder without search permission) may well hold a file.
  return errno != ENOENT && errno != ENOTDIR;
}

}  // namespace orlenta::runtime
