#include "check/folder_safety.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "check/folder_files.h"
#include "runtime/files/confined_folder.h"
#include "runtime/files/folder_links.h"
#include "runtime/reports/audit_log.h"
#include "runtime/variables/variable_store.h"

namespace orlenta::check {

namespace {

// The files that hold the passwords in plain text.
constexpr const char* kPasswordFiles[] = {runtime::kVariableFile, "Parameter\\Program.ini"};

// What stands under a full path inside the folder, links inside followed; nullopt when
// nothing does or it cannot be examined.
std::optional<struct stat> statOf(const runtime::ConfinedFolder& confined,
                                  const std::string& path) {
  const runtime::ConfinedFolder::Located at = confined.tryLocate(path);
  struct stat st {};
  if (at.error != 0 ||
      ::fstatat(at.place.folder.get(), at.place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return std::nullopt;
  return st;
}

// The files the panel appends to: one with a second name is refused, since that name may lie
// outside the folder or be a backup's.
std::vector<std::string> appendedFiles(const runtime::PanelFolder& folder) {
  std::vector<std::string> files;
  for (const char* name : {runtime::kErrorLogFile, runtime::kAuditFile})
    if (const auto path = folder.resolve(name)) files.push_back(*path);
  if (const auto variables = folder.resolve(runtime::kVariableFile))
    files.push_back(runtime::journalPathOf(*variables));
  return files;
}

}  // namespace

void checkFolderSafety(const runtime::PanelFolder& folder, Findings& out) {
  for (const std::string& link : runtime::linksLeadingOut(folder.root())) {
    // A file the panel reads through it is named as unreadable for that cause already.
    const bool named = std::any_of(out.begin(), out.end(), [&](const Finding& f) {
      return f.file == link && f.message.find("Link leads out") != std::string::npos;
    });
    if (!named)
      out.push_back({link, 0, "link leads out of the panel folder: the panel refuses it"});
  }
  const runtime::ConfinedFolder confined(folder.root());
  for (const std::string& path : appendedFiles(folder)) {
    const auto st = statOf(confined, path);
    if (st && S_ISREG(st->st_mode) && st->st_nlink > 1)
      out.push_back({shown(folder, path), 0,
                     "has " + std::to_string(st->st_nlink) +
                         " hard links: the panel appends nothing to it (give it a name of its "
                         "own: cp, then mv over it)"});
  }
  for (const char* name : kPasswordFiles) {
    const auto path = folder.resolve(name);
    if (!path) continue;
    const auto st = statOf(confined, *path);
    if (!st) continue;
    if ((st->st_mode & S_IROTH) != 0)
      out.push_back({shown(folder, *path), 0,
                     "readable by every user, and it holds the passwords in plain text "
                     "(chmod o-r)",
                     Severity::Warning});
  }
}

}  // namespace orlenta::check
