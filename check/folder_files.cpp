/*
 * Reads a text file into lines, tells whether a path is a regular file, and shortens a path below
 * a panel's root for display.
 */
#include "check/folder_files.h"

#include <filesystem>

#include "runtime/disk_files.h"

namespace orlenta::check {

// No value means the file could not be opened, while an empty file gives an empty list.
std::optional<std::vector<std::string>> readLines(const std::string& path) {
  runtime::DiskFiles disk;
  auto reader = disk.openForReading(path);
  if (!reader) return std::nullopt;
  std::vector<std::string> lines;
  std::string line;
  while (reader->readLine(line)) lines.push_back(line);
  return lines;
}

// The error code overload turns a failed lookup into false instead of an exception.
bool isFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// With root "/srv/p", "/srv/p/Log/a" becomes "Log/a", while "/srv/pq/a" stays whole because no
// slash follows the root.
std::string shown(const runtime::PanelFolder& folder, const std::string& path) {
  const std::string& root = folder.root();
  if (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
      path[root.size()] == '/')
    return path.substr(root.size() + 1);
  return path;
}

}  // namespace orlenta::check
