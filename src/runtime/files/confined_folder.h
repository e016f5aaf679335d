#pragma once
// A folder that no file name can lead out of. Every name is resolved one part at a time,
// relative to the descriptor of the folder opened once, never by checking a path and then
// opening it: each part is opened with O_NOFOLLOW, and a symbolic link is read and followed
// by hand only while its target stays inside. A link that leads out is refused, whatever
// asks for it (read, write, create, remove).

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/failure.h"
#include "runtime/files/descriptor.h"

namespace orlenta::runtime {

// The description of the failure for a name whose links lead out of the folder.
inline constexpr const char* kLeadsOut = "Link leads out of the panel folder";
// The description of the failure for a name that is a folder, FIFO or device.
inline constexpr const char* kNotRegular = "Not a regular file (a folder, FIFO or device)";
// The description of the failure for a file to be appended to that has more than one name: a
// hard link may lead out of the folder, or be a backup's copy, and is never written through.
inline constexpr const char* kHardLinked = "File has more than one hard link";

class ConfinedFolder {
 public:
  // `root` the folder, as given; a folder that cannot be opened fails every later call.
  explicit ConfinedFolder(std::string root);

  const std::string& root() const { return root_; }
  // True for a full path below the root (as "root/...": the form the panel folder gives).
  bool holds(const std::string& path) const;
  // A full path as it is named below the root ("Parameter/Program.ini"); a path that is not
  // below it, or one below "/", as it is.
  std::string below(const std::string& path) const;

  // Where a name stands once every link on the way is followed: its folder, open, and its
  // own name in it (itself no link). The entry need not exist.
  struct Place {
    Descriptor folder;
    std::string name;
  };
  // `path` a full path below the root. Missing folders on the way fail with ENOENT, or are
  // created owner-only (0700, whatever the umask) when `createFolders`. Throws a Failure:
  // kLeadsOut for a link that leads out, errno mapped onto the file failures otherwise.
  Place locate(const std::string& path, bool createFolders = false) const;

  // The result of `locate` without throwing: `error` 0 when located, else its errno (EXDEV
  // and `outside` when a link leads out of the folder).
  struct Located {
    Place place;
    int error = 0;
    bool outside = false;
  };
  Located tryLocate(const std::string& path, bool createFolders = false) const;

  // Opens the file a full path names: O_NOFOLLOW, O_NONBLOCK (a FIFO never blocks), O_CLOEXEC
  // added to `flags`; with O_CREAT it is created with `mode`, set explicitly, not through the
  // umask, and missing folders are created. Anything but a regular file is refused
  // (kNotRegular). `st`, when given, is told the file's status as the open found it. A file
  // only read is opened in one call where the kernel can confine the name to the folder.
  Descriptor openFile(const std::string& path, int flags, mode_t mode = 0600,
                      struct stat* st = nullptr) const;

  // The same in a located place. `created` is told whether the file was made.
  static Descriptor openIn(const Place& place, int flags, mode_t mode = 0600,
                           bool* created = nullptr, struct stat* st = nullptr);

  // The folder itself, open for reading (to list or sync it).
  Descriptor openRoot() const;

  // The folder a write of `path` goes to, open for reading: the one that holds the file once
  // every link on the way is followed, or, where folders on the way are missing, the last one
  // that exists, in which the write would make them. Invalid where the name leads out or
  // cannot be followed.
  Descriptor writtenFolder(const std::string& path) const;

 private:
  Descriptor openBeneath(const std::string& path, int flags, struct stat* st) const;
  std::vector<std::string> partsBelowRoot(const std::string& path) const;
  // What the walk does at a folder on the way that is missing.
  enum class Missing { Fail, Create, Stop };
  Place walk(const std::string& path, Missing missing) const;
  Descriptor reopen(const std::vector<std::string>& where) const;
  bool absoluteInside(const std::string& target, std::string& rest) const;

  std::string root_;
  std::string canonical_;  // the root with its own links resolved, for absolute link targets
  Descriptor fd_;
};

// The failure of a file operation below the folder: kLeadsOut, or errno mapped.
[[noreturn]] void failFile(int errnoValue, bool outside = false);
// The failure for a name that is no regular file.
[[noreturn]] void failNotRegular();

// Refuses (after fstat) a descriptor that is not of a regular file: kNotRegular. `seen`, when
// given, is told what fstat said.
void requireRegular(int fd, struct stat* seen = nullptr);
// Refuses a file (its fstat) that has more than one name: kHardLinked.
void requireSingleLink(const struct stat& st);

// Sets the permission bits of the file or folder the descriptor stands for, whatever the
// umask made them; also through an O_PATH descriptor (of a folder made 0000 under umask 0777,
// which its owner cannot open otherwise). A file system without permission bits refuses it
// (EPERM, EOPNOTSUPP), which counts as done. False, with errno, when it failed.
bool setMode(int fd, mode_t mode);

// A folder's descriptor opened for reading, as syncing it needs; invalid when it cannot be.
Descriptor readableFolder(int folder);
// The names in a folder, without "." and ".."; none when it cannot be listed.
std::vector<std::string> namesIn(int folder);

// Writes all of `text`, going on after a short write or a signal; throws a Failure.
void writeAll(int fd, std::string_view text);

}  // namespace orlenta::runtime
