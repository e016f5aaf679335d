#pragma once
// A temporary folder of this run, owner-only whatever the umask: QTemporaryDir makes it 0700
// through the umask, which under umask 0777 leaves 0000, a folder its own user cannot use.

#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <string>

namespace orlenta::app {

// QDir::tempPath()/NAME-XXXXXX, 0700; nullptr when it cannot be made.
std::unique_ptr<QTemporaryDir> makeTemporaryFolder(const QString& name);

// A fresh writable copy of the panel folder in QDir::tempPath()/NAME-XXXXXX, so that the
// original is never written: links stay links; a folder that cannot be read, one with links
// that lead out and one with a file the panel would refuse are refused before anything is
// copied. nullptr, with why in `why`, when there is no copy.
std::unique_ptr<QTemporaryDir> copyPanelFolderTemporarily(const QString& folder,
                                                          const QString& name, std::string& why);

}  // namespace orlenta::app
