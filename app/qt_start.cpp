#include "app/qt_start.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QGuiApplication>
#include <QStringList>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "app/options.h"
#include "app/temporary_folder.h"
#include "runtime/files/confined_folder.h"
#include "runtime/reports/report_stream.h"

namespace orlenta::app {

namespace {

QString askedPlatform;
QStringList platformWarnings;  // what Qt said about the platform before it gave up
QtMessageHandler qtHandler = nullptr;
QStringList removedAtFatal;  // this run's own folders, removed also when Qt gives up
bool starting = true;

// Qt names a platform it has no plugin for so; every other failure of a known one is a
// device or display server that is not there (yet).
bool unknownPlatform(const QString& message) {
  return message.contains("Could not find the Qt platform plugin");
}

void tellCannotStart(const QString& available, int status) {
  print("orlenta-panel: the Qt platform \"" + askedPlatform + "\" cannot start" +
        (platformWarnings.isEmpty() ? QString(".") : ": " + platformWarnings.join("; ")));
  print(
      "orlenta-panel: on a desktop run it with DISPLAY or WAYLAND_DISPLAY set; on a panel use "
      "--platform linuxfb (a framebuffer such as /dev/fb0, group video) or eglfs (a DRM device, "
      "group video); without a screen render it with --screenshot FILE.png." +
      (available.isEmpty() ? QString() : " " + available));
  if (status == kTryAgainLater)
    print("orlenta-panel: exit status 75: the platform may start later (a service tries again)");
}

[[noreturn]] void endAtFatal(const QString& message) {
  QString available;
  const qsizetype at = message.indexOf("Available platform plugins are:");
  if (at >= 0) available = message.mid(at).section('\n', 0, 0).trimmed();
  const QString reason = message.section('\n', 0, 0).trimmed();
  if (!reason.isEmpty() && !platformWarnings.contains(reason) &&
      !reason.startsWith("This application failed to start"))
    platformWarnings << reason;
  const bool unknown = unknownPlatform(message) || unknownPlatform(platformWarnings.join('\n'));
  const int status = unknown ? 2 : kTryAgainLater;
  tellCannotStart(available, status);
  std::fflush(stderr);
  for (const QString& folder : removedAtFatal) QDir(folder).removeRecursively();
  std::_Exit(status);
}

void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (starting && type == QtFatalMsg) endAtFatal(message);
  // Until the platform has started: what its plugin says is the reason it may give up.
  const bool aboutPlatform =
      starting && (QByteArray(context.category ? context.category : "").startsWith("qt.qpa") ||
                   message.startsWith("linuxfb") || message.contains("framebuffer"));
  if (aboutPlatform && type != QtDebugMsg) platformWarnings << message;
  // Qt's own messages go to standard error as the reports do, never blocking there; a fatal
  // one to Qt's handler, after which Qt ends the process.
  if (type == QtFatalMsg) {
    if (qtHandler) qtHandler(type, context, message);
    return;
  }
  const QString line = qFormatLogMessage(type, context, message) + '\n';
  runtime::standardErrorStream().write(line.toLocal8Bit().toStdString());
}

// The folder at `path` when it is ours alone, made so when this run created it. Opened O_PATH:
// made under umask 0777 it is 0000 until its mode is set.
bool privateFolderOfOurs(const QByteArray& path) {
  const bool created = ::mkdir(path.constData(), 0700) == 0;
  if (!created && errno != EEXIST) return false;
  const runtime::Descriptor fd(
      ::open(path.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.valid()) return false;
  struct stat st {};
  return ::fstat(fd.get(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         ((st.st_mode & 07777) == 0700 || runtime::setMode(fd.get(), 0700));
}

}  // namespace

std::unique_ptr<QTemporaryDir> useRuntimeFolder() {
  if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return nullptr;
  const QString reused = QDir::tempPath() + "/orlenta-runtime-" + QString::number(::geteuid());
  if (privateFolderOfOurs(QFile::encodeName(reused))) {
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(reused));
    return nullptr;
  }
  auto folder = makeTemporaryFolder("orlenta-runtime");
  if (!folder) return nullptr;
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder->path()));
  removedAtFatal << folder->path();
  return folder;
}

void explainPlatformFailure(const QString& platform) {
  askedPlatform = platform.isEmpty() ? QString("xcb") : platform;
  qtHandler = qInstallMessageHandler(onQtMessage);
}

bool platformHasScreen() {
  if (QGuiApplication::primaryScreen() != nullptr) return true;
  tellCannotStart("", kTryAgainLater);
  return false;
}

void removeAtFatalStart(const QString& folder) {
  if (!folder.isEmpty()) removedAtFatal << folder;
}

void startDone() {
  starting = false;
  platformWarnings.clear();
}

}  // namespace orlenta::app
