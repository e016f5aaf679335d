/*
 * Stores the durable state of files and folders as one record per inode, replacing the earlier
 * record when a newer one arrives. Keeping reads through an open descriptor, turns a folder into
 * listing text and hands the bytes to put, while contents and listing fetch them back through get.
 * A listing's entries carry the keys of their own inodes, so a reader can go from a folder to its
 * children's records. The state folders must exist before anything is kept, and failures surface
 * as std::system_error.
 */
#include "tests/tools/powercut/durable_records.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <system_error>

namespace orlenta::proof::power_cut {
namespace {

// Takes the error code from errno, so a caller with no failed system call behind it sets errno
// first, as keepTreeAt does with ELOOP.
[[noreturn]] void fail(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// Closes a descriptor at the end of its scope.
struct Closing {
  explicit Closing(int fd) : fd(fd) {}
  Closing(const Closing&) = delete;
  Closing& operator=(const Closing&) = delete;
  ~Closing() {
    if (fd >= 0) ::close(fd);
  }
  int fd;
};

struct statx statOf(int folder, const char* name, int flags) {
  struct statx st {};
  if (::statx(folder, name, flags | AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &st) != 0)
    fail(std::string("statx ") + name);
  return st;
}

// All numbers are hexadecimal: device 8:1, inode 255, born at 16 s and 10 ns gives "8.1-ff-10.a",
// and without a birth time the end is "-0.0". The key holds no slash or space, so it serves as a
// file name and as one word of a listing line.
std::string keyOfStat(const struct statx& st) {
  const bool born = (st.stx_mask & STATX_BTIME) != 0;
  char key[96];
  std::snprintf(key, sizeof key, "%x.%x-%" PRIx64 "-%" PRIx64 ".%x", st.stx_dev_major,
                st.stx_dev_minor, static_cast<uint64_t>(st.stx_ino),
                born ? static_cast<uint64_t>(st.stx_btime.tv_sec) : 0,
                born ? st.stx_btime.tv_nsec : 0);
  return key;
}

char kindOf(mode_t mode) {
  if (S_ISREG(mode)) return 'f';
  if (S_ISDIR(mode)) return 'd';
  if (S_ISLNK(mode)) return 'l';
  return 'o';
}

std::string readAll(int fd) {
  std::string bytes;
  char chunk[64 * 1024];
  // Reads at its own offset, because a descriptor from dup shares its file position with the
  // caller's, which read would move.
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, chunk, sizeof chunk, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail("read");
    if (n == 0) return bytes;
    bytes.append(chunk, static_cast<size_t>(n));
    at += n;
  }
}

void writeAll(int fd, const std::string& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fail("write");
    done += static_cast<size_t>(n);
  }
}

// A descriptor that reads the file `fd` is open on, also when `fd` is open for writing only.
int readable(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0 && (flags & O_ACCMODE) != O_WRONLY) return ::dup(fd);
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return ::open(self.c_str(), O_RDONLY | O_CLOEXEC);
}

// A listing as text: for each name a line "KIND MODE KEY NAMELENGTH TARGETLENGTH", then the
// name and the target as they are (any bytes) and a newline.
std::string listingText(int folder) {
  // Opening "." anew gives the listing its own read position, so it starts at the first name and
  // leaves the caller's descriptor where it was. After fdopendir succeeds, closedir closes it.
  const int own = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (own < 0) fail("open folder");
  DIR* dir = ::fdopendir(own);
  if (dir == nullptr) {
    ::close(own);
    fail("fdopendir");
  }
  std::string text;
  try {
    while (const dirent* d = ::readdir(dir)) {
      const std::string name = d->d_name;
      if (name == "." || name == "..") continue;
      const struct statx st = statOf(::dirfd(dir), name.c_str(), 0);
      std::string target;
      if (S_ISLNK(st.stx_mode)) {
        // The extra byte keeps the buffer from being empty when the reported size is 0, since
        // readlinkat refuses a zero length.
        target.resize(st.stx_size + 1);
        const ssize_t n = ::readlinkat(::dirfd(dir), name.c_str(), target.data(), target.size());
        if (n < 0) fail("readlink " + name);
        target.resize(static_cast<size_t>(n));
      }
      char line[160];
      std::snprintf(line, sizeof line, "%c %o %s %zu %zu\n", kindOf(st.stx_mode),
                    st.stx_mode & 07777u, keyOfStat(st).c_str(), name.size(), target.size());
      // A file "a b" of mode 644 with key K becomes "f 644 K 3 0", a newline, "a b" and a newline.
      // The lengths let names contain spaces and newlines.
      text += line + name + target + "\n";
    }
  } catch (...) {
    ::closedir(dir);
    throw;
  }
  ::closedir(dir);
  return text;
}

// Empty text is a valid listing of an empty folder; a cut or malformed one gives nullopt.
std::optional<Listing> parseListing(const std::string& text) {
  Listing listing;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    if (end == std::string::npos) return std::nullopt;
    char kind = 0;
    unsigned mode = 0;
    char key[96] = {};
    size_t nameLength = 0, targetLength = 0;
    if (std::sscanf(text.substr(at, end - at).c_str(), "%c %o %95s %zu %zu", &kind, &mode, key,
                    &nameLength, &targetLength) != 5 ||
        end + 1 + nameLength + targetLength + 1 > text.size())
      return std::nullopt;
    Entry e{kind, key, static_cast<mode_t>(mode), text.substr(end + 1 + nameLength, targetLength)};
    listing[text.substr(end + 1, nameLength)] = std::move(e);
    // With the header "f 644 K 3 0", end is 11, the name fills 12 to 14 and its newline is 15, so
    // the next entry starts at 16.
    at = end + 1 + nameLength + targetLength + 1;
  }
  return listing;
}

}  // namespace

std::string keyOf(int fd) {
  return keyOfStat(statOf(fd, "", AT_EMPTY_PATH));
}

void Records::prepare() const {
  // The empty suffix comes first because the subfolders need their parent.
  for (const char* sub : {"", "/files", "/folders", "/tmp"})
    if (::mkdir((state_ + sub).c_str(), 0700) != 0 && errno != EEXIST)
      fail("mkdir " + state_ + sub);
}

void Records::keepFile(int fd) const {
  const Closing in(readable(fd));
  if (in.fd < 0) fail("reopen for reading");
  put("files", keyOf(fd), readAll(in.fd));
}

// Records names and inode keys only; the children's contents need records of their own.
void Records::keepFolder(int fd) const {
  put("folders", keyOf(fd), listingText(fd));
}

void Records::keepTree(const std::string& root) const {
  const Closing folder(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.fd < 0) fail("open " + root);
  keepTreeAt(folder.fd, 0);
}

void Records::keepTreeAt(int folder, int depth) const {
  if (depth > 64) {
    errno = ELOOP;
    fail("folders too deep");
  }
  keepFolder(folder);
  // Walks the record just written rather than the folder again, so the children visited are the
  // names that record holds.
  const std::optional<Listing> names = listing(keyOf(folder));
  if (!names) fail("listing just kept");
  for (const auto& [name, entry] : *names) {
    // Links and special files are fully described by their listing line, and opening a FIFO for
    // reading could block.
    if (entry.kind != 'f' && entry.kind != 'd') continue;
    const int flags = entry.kind == 'd' ? O_RDONLY | O_DIRECTORY : O_RDONLY;
    const Closing child(::openat(folder, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC));
    if (child.fd < 0) fail("open " + name);
    if (entry.kind == 'd')
      keepTreeAt(child.fd, depth + 1);
    else
      keepFile(child.fd);
  }
}

std::optional<std::string> Records::contents(const std::string& key) const {
  return get("files", key);
}

std::optional<Listing> Records::listing(const std::string& key) const {
  const std::optional<std::string> text = get("folders", key);
  if (!text) return std::nullopt;
  std::optional<Listing> parsed = parseListing(*text);
  if (!parsed) {
    errno = EINVAL;
    fail("listing " + key + " unreadable");
  }
  return parsed;
}

void Records::put(const char* kind, const std::string& key, const std::string& bytes) const {
  static std::atomic<unsigned> written{0};
  // Process, thread and counter keep concurrent writers apart, as O_EXCL refuses a name already
  // there.
  const std::string temporary = state_ + "/tmp/" + key + "." + std::to_string(::getpid()) + "." +
                                std::to_string(::syscall(SYS_gettid)) + "." +
                                std::to_string(written++);
  {
    const Closing out(
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.fd < 0) fail("create " + temporary);
    writeAll(out.fd, bytes);
  }
  const std::string record = state_ + "/" + kind + "/" + key;
  if (::rename(temporary.c_str(), record.c_str()) != 0) fail("rename to " + record);
}

std::optional<std::string> Records::get(const char* kind, const std::string& key) const {
  const std::string record = state_ + "/" + kind + "/" + key;
  const Closing in(::open(record.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.fd < 0) {
    // No record yet is an ordinary answer; other errors throw.
    if (errno == ENOENT) return std::nullopt;
    fail("open " + record);
  }
  return readAll(in.fd);
}

}  // namespace orlenta::proof::power_cut
