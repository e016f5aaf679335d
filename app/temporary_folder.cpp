#include "app/temporary_folder.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>

namespace orlenta::app {

std::unique_ptr<QTemporaryDir> makeTemporaryFolder(const QString& name) {
  auto folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/" + name + "-XXXXXX");
  // Just made under a name of its own; in a shared folder only its owner may replace it.
  if (!folder->isValid() || ::chmod(QFile::encodeName(folder->path()).constData(), 0700) != 0)
    return nullptr;
  return folder;
}

}  // namespace orlenta::app
