#pragma once
// What a power cut would leave of a folder, as records under a state folder of its own:
//
//   STATE/files/KEY     a regular file's contents when it was last made durable
//   STATE/folders/KEY   a folder's listing when it was last made durable
//   STATE/tmp/          records being written; each is renamed into place when whole, so that
//                       a process killed while it records leaves the previous record
//
// KEY names an inode: its device, its number and, where the file system keeps one, its birth
// time, so that a number the file system gives again to a new file never takes an old record.
// Compiled twice: into the preloaded shim (without sanitizers) and into the tests.

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>

namespace orlenta::proof::power_cut {

// One name of a recorded listing.
struct Entry {
  char kind = 'f';     // 'f' regular file, 'd' folder, 'l' symbolic link, 'o' anything else
  std::string key;     // the inode it names
  mode_t mode = 0600;  // its permission bits
  std::string target;  // a link's target
};
using Listing = std::map<std::string, Entry>;

// The key of an open file's inode.
std::string keyOf(int fd);

class Records {
 public:
  explicit Records(std::string state) : state_(std::move(state)) {}

  // Makes the three folders of the records (an empty state folder's first use).
  void prepare() const;

  // The contents of an open regular file, as durable now.
  void keepFile(int fd) const;
  // The listing of an open folder, as durable now.
  void keepFolder(int fd) const;
  // Every folder's listing and every file's contents below `root`, root included.
  void keepTree(const std::string& root) const;

  std::optional<std::string> contents(const std::string& key) const;
  std::optional<Listing> listing(const std::string& key) const;

 private:
  void keepTreeAt(int folder, int depth) const;
  void put(const char* kind, const std::string& key, const std::string& bytes) const;
  std::optional<std::string> get(const char* kind, const std::string& key) const;

  std::string state_;
};

}  // namespace orlenta::proof::power_cut
