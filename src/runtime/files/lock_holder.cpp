/*
 * Finds the path under which another process holds a folder locked, by matching device and inode
 * numbers. lockHoldersPanel looks the folder's key up in the table from flocks, has openPaths turn
 * all locked keys of that process into paths, and picks the outermost one around the folder. The
 * table and the descriptors are read one after the other, so a holder that exits in between yields
 * nullopt.
 */
#include "runtime/files/lock_holder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace orlenta::runtime {

namespace {

// A file as /proc/locks names it: "MAJOR:MINOR:INODE", the device's numbers in hex.
std::string lockKey(const struct stat& st) {
  char key[64];
  std::snprintf(key, sizeof key, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  return key;
}

// The flocks in the system's table: "1: FLOCK  ADVISORY  WRITE 1234 00:2e:5678 0 EOF".
std::multimap<std::string, long> flocks() {
  std::multimap<std::string, long> out;
  std::ifstream table("/proc/locks");
  std::string line;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string number, kind, mode, access, key;
    long pid = 0;
    // A process still waiting for a lock has "->" ahead of the kind, which shifts the fields, so
    // its line is dropped.
    if (fields >> number >> kind >> mode >> access >> pid >> key && kind == "FLOCK" && pid > 0)
      out.emplace(key, pid);
  }
  return out;
}

// The paths of the process's open files whose keys are among `keys`, by key.
std::map<std::string, std::string> openPaths(long pid, const std::set<std::string>& keys) {
  std::map<std::string, std::string> out;
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  DIR* dir = ::opendir(fds.c_str());
  if (dir == nullptr) return out;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = fds + "/" + entry->d_name;
    struct stat st {};
    // stat follows the descriptor's link to the open file, so the key is that of the file and not
    // of the /proc entry.
    if (entry->d_name[0] == '.' || ::stat(name.c_str(), &st) != 0 || !keys.contains(lockKey(st)))
      continue;
    char path[4096];
    const ssize_t n = ::readlink(name.c_str(), path, sizeof path);
    // readlink cuts a long path silently; a result that fills the buffer may be cut and is left
    // out.
    if (n > 0 && static_cast<size_t>(n) < sizeof path)
      out[lockKey(st)] = std::string(path, static_cast<size_t>(n));
  }
  ::closedir(dir);
  return out;
}

bool within(const std::string& path, const std::string& folder) {
  // The slash test keeps "/a/bc" from counting as inside "/a/b".
  return path == folder || (path.starts_with(folder) && path[folder.size()] == '/');
}

}  // namespace

std::optional<std::string> lockHoldersPanel(int folder) {
  struct stat st {};
  if (::fstat(folder, &st) != 0) return std::nullopt;
  const std::string key = lockKey(st);
  const std::multimap<std::string, long> all = flocks();
  const auto held = all.find(key);
  if (held == all.end()) return std::nullopt;
  std::set<std::string> keys;
  for (const auto& [k, pid] : all)
    if (pid == held->second) keys.insert(k);
  const std::map<std::string, std::string> paths = openPaths(held->second, keys);
  const auto mine = paths.find(key);
  if (mine == paths.end()) return std::nullopt;
  std::string outermost = mine->second;
  // With "/p", "/q" and "/p/sub" locked and "/p/sub" asked for, "/p" is the answer; "/q" is
  // shorter too but does not hold it.
  for (const auto& [k, path] : paths)
    if (path.size() < outermost.size() && within(mine->second, path)) outermost = path;
  return outermost;
}

}  // namespace orlenta::runtime
