#include "app/qt_start.h"

#include <QDir>
#include <QGuiApplication>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

#include "app/options.h"

namespace orlenta::app {

namespace {

QString askedPlatform;
QStringList platformWarnings;  // what Qt said about the platform before it gave up
QtMessageHandler qtHandler = nullptr;
QString runtimeFolder;  // the private runtime folder, removed also when Qt gives up
bool starting = true;

void tellCannotStart(const QString& available) {
  print("orlenta-panel: the Qt platform \"" + askedPlatform + "\" cannot start" +
        (platformWarnings.isEmpty() ? QString(".") : ": " + platformWarnings.join("; ")));
  print(
      "orlenta-panel: on a desktop run it with DISPLAY or WAYLAND_DISPLAY set; on a panel use "
      "--platform linuxfb (a framebuffer such as /dev/fb0, group video) or eglfs (a DRM device, "
      "group video); without a screen render it with --screenshot FILE.png." +
      (available.isEmpty() ? QString() : " " + available));
}

void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  // Until the platform has started: what its plugin says is the reason it may give up.
  const bool aboutPlatform =
      starting && (QByteArray(context.category ? context.category : "").startsWith("qt.qpa") ||
                   message.startsWith("linuxfb") || message.contains("framebuffer"));
  if (type != QtFatalMsg || !message.contains("platform plugin")) {
    if (aboutPlatform && type != QtDebugMsg) platformWarnings << message;
    if (qtHandler) qtHandler(type, context, message);
    return;
  }
  QString available;
  const qsizetype at = message.indexOf("Available platform plugins are:");
  if (at >= 0) available = message.mid(at).section('\n', 0, 0).trimmed();
  tellCannotStart(available);
  std::fflush(stderr);
  if (!runtimeFolder.isEmpty()) QDir(runtimeFolder).removeRecursively();
  std::_Exit(2);
}

}  // namespace

std::unique_ptr<QTemporaryDir> privateRuntimeFolder() {
  if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return nullptr;
  auto folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/orlenta-runtime-XXXXXX");
  if (!folder->isValid()) return nullptr;
  qputenv("XDG_RUNTIME_DIR", folder->path().toLocal8Bit());
  runtimeFolder = folder->path();
  return folder;
}

void explainPlatformFailure(const QString& platform) {
  askedPlatform = platform.isEmpty() ? QString("xcb") : platform;
  qtHandler = qInstallMessageHandler(onQtMessage);
}

bool platformHasScreen() {
  if (QGuiApplication::primaryScreen() != nullptr) {
    starting = false;
    platformWarnings.clear();
    return true;
  }
  tellCannotStart("");
  return false;
}

}  // namespace orlenta::app
