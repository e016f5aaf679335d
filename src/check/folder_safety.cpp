#include "check/folder_safety.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "check/folder_files.h"
#include "runtime/files/confined_folder.h"
#include "runtime/files/folder_links.h"

namespace orlenta::check {

namespace {

// The files that hold the passwords in plain text.
constexpr const char* kPasswordFiles[] = {runtime::kVariableFile, "Parameter\\Program.ini"};

}  // namespace

void checkFolderSafety(const runtime::PanelFolder& folder, Findings& out) {
  for (const std::string& link : runtime::linksLeadingOut(folder.root()))
    out.push_back({link, 0, "link leads out of the panel folder: the panel refuses it"});
  const runtime::ConfinedFolder confined(folder.root());
  for (const char* name : kPasswordFiles) {
    const auto path = folder.resolve(name);
    if (!path) continue;
    const runtime::ConfinedFolder::Located at = confined.tryLocate(*path);
    struct stat st {};
    if (at.error != 0 ||
        ::fstatat(at.place.folder.get(), at.place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
      continue;
    if ((st.st_mode & S_IROTH) != 0)
      out.push_back({shown(folder, *path), 0,
                     "readable by every user, and it holds the passwords in plain text "
                     "(chmod o-r)",
                     true});
  }
}

}  // namespace orlenta::check
