#pragma once
// What tells one state of a file or folder from the next without reading it: device, inode,
// size and the times of its last change. A file replaced, rewritten or touched, and a folder
// that gained or lost an entry, gets a new stamp, unless the change falls into the same tick
// of the file system's clock as the one before: only a stamp whose change time lies further
// back than the file system's coarsest tick (two seconds, on FAT) is sure to change with the
// file.

#include <chrono>
#include <optional>
#include <string>

namespace orlenta::runtime {

struct FileStamp {
  unsigned long long device = 0, inode = 0, size = 0;
  long long modifiedSeconds = 0, modifiedNanoseconds = 0;
  long long changedSeconds = 0, changedNanoseconds = 0;
  bool operator==(const FileStamp&) const = default;
};

// nullopt when nothing stands under the name (or it cannot be examined).
std::optional<FileStamp> stampOf(const std::string& path);

inline constexpr std::chrono::milliseconds kCoarsestTick{2500};

// True when the stamp's change time lies more than `tick` before now.
bool settled(const FileStamp& stamp, std::chrono::nanoseconds tick = kCoarsestTick);

}  // namespace orlenta::runtime
