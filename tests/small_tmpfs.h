#pragma once
// A file system of a test's own, small enough to fill: a full disk, or a read-only one, for
// the process that mounts it and its children alone.

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace orlenta::disk_test {

// A private mount namespace with a small tmpfs at `at`: as root directly, otherwise in a user
// namespace of our own. False where the system allows neither.
inline bool mountSmallTmpfs(const std::filesystem::path& at, const char* size) {
  const uid_t uid = getuid();
  const gid_t gid = getgid();
  if (unshare(CLONE_NEWNS) != 0) {
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    std::ofstream("/proc/self/setgroups") << "deny";
    std::ofstream("/proc/self/uid_map") << "0 " + std::to_string(uid) + " 1";
    std::ofstream("/proc/self/gid_map") << "0 " + std::to_string(gid) + " 1";
  }
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  std::filesystem::create_directories(at);
  return mount("tmpfs", at.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
}

// Fills the file system of `folder` with one file, "filler", as far as it takes it.
inline void fillUp(const std::filesystem::path& folder) {
  std::ofstream filler(folder / "filler", std::ios::binary);
  const std::string block(512, 'f');
  for (int i = 0; i < 100000 && filler; ++i) filler.write(block.data(), block.size());
}

}  // namespace orlenta::disk_test
