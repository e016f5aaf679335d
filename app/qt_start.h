#pragma once
// What the process settles before Qt starts, so that Qt neither warns on every run nor aborts
// when its platform cannot start.

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace orlenta::app {

// Qt keeps sockets of its own in XDG_RUNTIME_DIR and warns on every run when it is unset (as it
// is for a service or under sudo): then this private folder (owner only) stands in for the
// process's lifetime. nullptr when the variable is set.
std::unique_ptr<QTemporaryDir> privateRuntimeFolder();

// Turns Qt's abort for a platform that cannot start (unknown, no display, no framebuffer) into
// a message that says what is wrong and what to do, and exit status 2.
void explainPlatformFailure(const QString& platform);

// After the application object exists: false, with the same message, when the platform
// started without a screen (linuxfb without a framebuffer, say).
bool platformHasScreen();

}  // namespace orlenta::app
