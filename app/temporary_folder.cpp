#include "app/temporary_folder.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>

#include "runtime/files/folder_links.h"
#include "session/panel_runtime.h"

namespace orlenta::app {

std::unique_ptr<QTemporaryDir> makeTemporaryFolder(const QString& name) {
  auto folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/" + name + "-XXXXXX");
  // Just made under a name of its own; in a shared folder only its owner may replace it.
  if (!folder->isValid() || ::chmod(QFile::encodeName(folder->path()).constData(), 0700) != 0)
    return nullptr;
  return folder;
}

std::unique_ptr<QTemporaryDir> copyPanelFolderTemporarily(const QString& folder,
                                                          const QString& name, std::string& why) {
  if (!QDir(folder).exists()) {
    why = "no panel folder " + folder.toStdString();
    return nullptr;
  }
  // Copied as it stands it would pass for an empty folder.
  if (auto unreadable = runtime::unreadablePanelFolder(folder.toStdString())) {
    why = *unreadable;
    return nullptr;
  }
  auto copy = makeTemporaryFolder(name);
  if (!copy) {
    why = "cannot create a temporary folder";
    return nullptr;
  }
  // Links stay links; a folder whose links lead out is refused, not copied through them.
  if (auto refused = runtime::copyPanelFolder(folder.toStdString(), copy->path().toStdString())) {
    why = *refused;
    return nullptr;
  }
  return copy;
}

}  // namespace orlenta::app
