// Preloaded into a child (LD_PRELOAD), so that a test can lay a folder back to what a power cut
// would leave of it: every call that makes something durable is passed on, and once it has
// succeeded, what it made durable is recorded (durable_records.h) before the call returns.
//
//   ORLENTA_POWERCUT_ROOT    the folder watched; files and folders elsewhere are not recorded
//   ORLENTA_POWERCUT_STATE   the state folder the records go to (made by power_cut::begin)
//
// Without both the shim only passes the calls on. Interposed: fsync and fdatasync (a file: its
// contents; a folder: its listing), syncfs and sync (the whole watched folder). The panel's
// files use fsync alone. Not counted as durable: sync_file_range (it writes out pages, but
// neither the file's size nor the disk's cache), and writes through O_SYNC or O_DSYNC
// descriptors, which the panel does not use.
//
// Built without sanitizers. A sanitized child then sees this library ahead of the
// AddressSanitizer runtime, which it refuses by default; ASAN_OPTIONS=verify_asan_link_order=0
// lets it start (the shim replaces no function the runtime intercepts), and
// power_cut::environment() sets it.

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <string>

#include "tests/tools/powercut/durable_records.h"

namespace {

using orlenta::proof::power_cut::Records;

struct Watch {
  std::string root;  // its canonical path
  dev_t device = 0;
  Records records;
};

void say(const std::string& text) {
  const std::string line = "powercut shim: " + text + "\n";
  ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
  (void)ignored;
}

std::optional<Watch> watchFromEnvironment() {
  const char* root = std::getenv("ORLENTA_POWERCUT_ROOT");
  const char* state = std::getenv("ORLENTA_POWERCUT_STATE");
  if (root == nullptr || state == nullptr || *root == '\0' || *state == '\0') return std::nullopt;
  char canonical[PATH_MAX];
  struct stat st {};
  if (::realpath(root, canonical) == nullptr || ::stat(canonical, &st) != 0) {
    say(std::string("watched folder unusable: ") + root + ": " + std::strerror(errno));
    return std::nullopt;
  }
  return Watch{canonical, st.st_dev, Records(state)};
}

const std::optional<Watch>& watch() {
  static const std::optional<Watch> w = watchFromEnvironment();
  return w;
}

// The records of one process are written one at a time: the later record of an inode is the
// later state of it.
std::mutex& recording() {
  static std::mutex m;
  return m;
}

// Whether the descriptor's file is the watched folder or below it, by the name the kernel
// keeps for it (an unlinked file's ends in " (deleted)").
bool below(const Watch& w, int fd) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  char path[PATH_MAX + 16];
  const ssize_t n = ::readlink(self.c_str(), path, sizeof path - 1);
  if (n < 0) return false;
  std::string name(path, static_cast<size_t>(n));
  const std::string deleted = " (deleted)";
  if (name.size() > deleted.size() && name.ends_with(deleted))
    name.resize(name.size() - deleted.size());
  return name == w.root || (name.starts_with(w.root) && name[w.root.size()] == '/');
}

template <typename Record>
void guarded(Record record) {
  const int saved = errno;
  try {
    const std::lock_guard<std::mutex> lock(recording());
    record(*watch());
  } catch (const std::exception& e) {
    say(std::string("not recorded: ") + e.what());
  }
  errno = saved;
}

void keepDescriptor(int fd) {
  if (!watch()) return;
  guarded([fd](const Watch& w) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_dev != w.device || !below(w, fd)) return;
    if (S_ISREG(st.st_mode)) w.records.keepFile(fd);
    if (S_ISDIR(st.st_mode)) w.records.keepFolder(fd);
  });
}

void keepAll(std::optional<int> on) {
  if (!watch()) return;
  guarded([on](const Watch& w) {
    struct stat st {};
    if (on && (::fstat(*on, &st) != 0 || st.st_dev != w.device)) return;
    w.records.keepTree(w.root);
  });
}

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

// syncfs and sync are declared noexcept (glibc's __THROW); the recording never throws out.
int fsync(int fd) {
  static const auto real = next<int (*)(int)>("fsync");
  const int rc = real(fd);
  if (rc == 0) keepDescriptor(fd);
  return rc;
}

int fdatasync(int fd) {
  static const auto real = next<int (*)(int)>("fdatasync");
  const int rc = real(fd);
  if (rc == 0) keepDescriptor(fd);
  return rc;
}

int syncfs(int fd) noexcept {
  static const auto real = next<int (*)(int)>("syncfs");
  const int rc = real(fd);
  if (rc == 0) keepAll(fd);
  return rc;
}

void sync() noexcept {
  static const auto real = next<void (*)()>("sync");
  real();
  keepAll(std::nullopt);
}

}  // extern "C"
