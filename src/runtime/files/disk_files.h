#pragma once
// Text files of one folder on a POSIX file system, no name leading out of it (links included):
// line-by-line reading that holds one buffer and one line, a durable atomic replace for files
// that must never be left half written (the panel's passwords, the process variables), and
// durable appends to logs that rotate at a size. Every file of the panel goes through here.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/system.h"
#include "runtime/files/confined_folder.h"

namespace orlenta::runtime {

// When a log is moved aside before an append makes it larger than `limit` bytes (0: never).
// `keep` > 0: the old logs are NAME.1 (the newest) to NAME.keep, older ones are dropped.
// `keep` 0: none is ever dropped; they are numbered oldest first, STEM.000001.EXT and on.
struct Rotation {
  uint64_t limit = 0;
  int keep = 0;
};

// A write that must survive a power cut on its own (`Durable`: synced before it returns), or a
// copy of what a durable record already holds, which the next start can write again (`Copy`:
// atomic against a kill, synced only by syncCopy).
enum class Durability { Durable, Copy };

class DiskFiles : public FileStore {
 public:
  // How much of a file one read takes in.
  static constexpr size_t kReadChunk = 64 * 1024;

  // Every path given must lie below `root` (the panel folder); the default allows any
  // absolute path, still refusing what is no regular file.
  explicit DiskFiles(std::string root = "/");
  const ConfinedFolder& folder() const { return folder_; }

  // nullptr for anything but a regular file inside the folder that can be opened for reading
  // (a FIFO or a device is never opened for it) and is no larger than the limit of its kind
  // (file_limits.h). The file is read as long as it was when opened.
  std::unique_ptr<LineReader> openForReading(const std::string& path) override;

  // The bytes of a regular file inside the folder; nullopt when it cannot be read or holds
  // more than `limit` bytes or the limit of its kind.
  std::optional<std::string> readAll(const std::string& path, size_t limit);

  // Writes a temporary file in the same folder, fsyncs it, renames it over the file and
  // fsyncs the folder. Any failure before the rename removes the temporary file and leaves
  // the old file as it was; a failing fsync of the folder after it still fails, because the
  // new contents may then not survive a power cut. An existing file keeps its permission bits
  // (and its owner and group where the process may set them), and refuses the replace when
  // it is read-only to this process; a new file gets owner-only permissions. A symbolic link
  // inside the folder stays: the file it points to is replaced; one that leads out fails.
  // Failures map errno onto the file failures.
  //
  // A write that fails (replace, syncCopy and the appends) throws its failure described as the
  // file below the folder and the system's reason: "Parameter/Variables.journal: No space left
  // on device", never a value.
  void replaceContents(const std::string& path, const std::string& contents) override;
  // The same replace, without any fsync for a Copy.
  void replace(const std::string& path, const std::string& contents, Durability durability);
  // Makes a file written as a Copy durable: the file and its folder synced. A missing file
  // is no failure.
  void syncCopy(const std::string& path);

  // A regular file inside the folder within the limit of its kind, in one read of its length
  // when it was opened.
  std::optional<std::string> readContents(const std::string& path) override;

  // O_APPEND, one write and an fdatasync, inside the folder; a new file is owner-only and its
  // folder is fsynced too, so that its name survives a power cut. A failing write or fsync
  // cuts the file back to where it ended. A file with a second name (a hard link) is refused
  // (kHardLinked) and nothing is appended: the other name may lie outside the folder.
  void appendDurably(const std::string& path, const std::string& bytes) override;

  bool exists(const std::string& path) override;
  // The description of the failure opening the file for reading meets: kLeadsOut,
  // kNotRegular, "Permission denied", "File too large", ...
  std::string whyUnreadable(const std::string& path) override;

  // Appends with O_APPEND and fsyncs; a new file is owner-only (0600) and missing folders
  // are created owner-only (0700), whatever the umask. A file with a second name is refused,
  // as appendDurably refuses it. Rotates first when the append would
  // take the file past the limit. Throws a Failure when it cannot.
  void append(const std::string& path, const std::string& text, const Rotation& rotation = {},
              Durability durability = Durability::Durable);

  // The old logs of a path rotated with `keep` 0, oldest first, as full paths.
  std::vector<std::string> numberedLogs(const std::string& path);

 private:
  // The file open for reading, its size checked against `limit` and its kind's limit.
  Descriptor openWithin(const std::string& path, uint64_t limit, off_t& size) const;
  // A write's failure as it is thrown: the file named, and why.
  Failure naming(const Failure& f, const std::string& path) const;

  ConfinedFolder folder_;
};

}  // namespace orlenta::runtime
