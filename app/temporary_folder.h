#pragma once
// A temporary folder of this run, owner-only whatever the umask: QTemporaryDir makes it 0700
// through the umask, which under umask 0777 leaves 0000, a folder its own user cannot use.

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace orlenta::app {

// QDir::tempPath()/NAME-XXXXXX, 0700; nullptr when it cannot be made.
std::unique_ptr<QTemporaryDir> makeTemporaryFolder(const QString& name);

}  // namespace orlenta::app
