/*
 * Reads files through a disk view built on the folder's root and turns full paths into the names
 * findings carry. A caller tries readLines first; on nullopt it can ask cannotRead for the reason,
 * or isFile whether a regular file stands there at all.
 */
#include "check/folder_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "base/text.h"
#include "runtime/files/disk_files.h"

namespace orlenta::check {

std::optional<std::vector<std::string>> readLines(const runtime::PanelFolder& folder,
                                                  const std::string& path) {
  runtime::DiskFiles disk(folder.root());
  auto reader = disk.openForReading(path);
  if (!reader) return std::nullopt;
  std::vector<std::string> lines;
  std::string line;
  while (reader->readLine(line)) lines.push_back(line);
  // The panel's readers skip an editor's byte order mark: so does the check.
  if (!lines.empty()) lines.front() = std::string(withoutByteOrderMark(lines.front()));
  return lines;
}

std::optional<std::string> cannotRead(const runtime::PanelFolder& folder, const std::string& path,
                                      const std::string& what) {
  runtime::DiskFiles disk(folder.root());
  if (!disk.exists(path)) return std::nullopt;
  // An empty reason drops the colon too, so the message ends at "cannot be read".
  const std::string why = disk.whyUnreadable(path);
  return what + " cannot be read" + (why.empty() ? "" : ": " + why);
}

bool isFile(const runtime::PanelFolder& folder, const std::string& path) {
  const runtime::ConfinedFolder confined(folder.root());
  const runtime::ConfinedFolder::Located at = confined.tryLocate(path);
  struct stat st {};
  // A link still standing at the located name is not followed, so it does not count as a regular
  // file.
  return at.error == 0 &&
         ::fstatat(at.place.folder.get(), at.place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISREG(st.st_mode);
}

std::string shown(const runtime::PanelFolder& folder, const std::string& path) {
  const std::string& root = folder.root();
  // The "/" after the root is tested so that, with root /srv/panel, /srv/panel2/a.ini stays whole.
  if (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
      path[root.size()] == '/')
    return path.substr(root.size() + 1);
  return path;
}

}  // namespace orlenta::check
