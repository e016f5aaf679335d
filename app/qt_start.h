#pragma once
// What the process settles before Qt starts, so that Qt neither warns on every run nor aborts
// when its platform cannot start.

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace orlenta::app {

// The exit status of a platform that exists but cannot start now: what it draws on (a DRM
// device, a framebuffer, a display server) is missing. A service tries again later (sysexits'
// EX_TEMPFAIL); 2 stays "the folder or an option is unusable".
inline constexpr int kTryAgainLater = 75;

// Qt keeps sockets of its own in XDG_RUNTIME_DIR and warns on every run when it is unset (as it
// is for a service or under sudo): then the user's own TMPDIR/orlenta-runtime-UID stands in,
// created once (0700) and used again by every later run, so that an end of any kind leaves no
// new folder behind. A folder of that name that is not ours alone (another user's, a link) is
// never used: a private folder of this run stands in, removed at exit, returned here. nullptr
// otherwise.
std::unique_ptr<QTemporaryDir> useRuntimeFolder();

// From here until startDone, every fatal message of Qt (a platform that cannot start, a device
// that is missing) ends the panel with a message that says what is wrong and what to do: exit
// status 2 for a platform Qt does not know, kTryAgainLater for one that cannot start now.
void explainPlatformFailure(const QString& platform);

// After the application object exists: false, with the same message, when the platform
// started without a screen (linuxfb without a framebuffer, say); the status is then
// kTryAgainLater.
bool platformHasScreen();

// A folder that a fatal message during the start removes before the panel ends (the copy of
// the sample panel folder); empty: none.
void removeAtFatalStart(const QString& folder);

// The screen is shown: Qt's fatal messages are its own again.
void startDone();

}  // namespace orlenta::app
