// orlenta-panel: the password and access-level screen on a panel folder.

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <csignal>
#include <memory>
#include <vector>

#include "app/check_mode.h"
#include "app/last_resort.h"
#include "app/options.h"
#include "app/preview.h"
#include "app/qt_start.h"
#include "app/script_mode.h"
#include "app/stop_signals.h"
#include "app/temporary_folder.h"
#include "base/failure.h"
#include "hosts/qt/keypad.h"
#include "hosts/qt/panel_host.h"
#include "runtime/files/folder_links.h"

namespace {

using namespace orlenta;
using app::print;

// The arguments for Qt without the platform, which choosePlatform has settled.
std::vector<char*> qtArguments(int argc, char** argv) {
  std::vector<char*> out;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    if (i > 0 && (a == "-platform" || a == "--platform")) {
      ++i;
      continue;
    }
    if (a.rfind("-platform=", 0) == 0 || a.rfind("--platform=", 0) == 0) continue;
    out.push_back(argv[i]);
  }
  out.push_back(nullptr);
  return out;
}

QString sampleFolder() {
  const QString installed =
      QDir(QCoreApplication::applicationDirPath()).filePath("../" ORLENTA_INSTALLED_PANEL);
  if (QDir(installed).exists()) return QDir::cleanPath(installed);
  return ORLENTA_SAMPLE_PANEL;
}

// A fresh writable copy of the sample panel folder, so that the original stays as it is.
std::unique_ptr<QTemporaryDir> copySample() {
  auto copy = app::makeTemporaryFolder("orlenta-panel");
  if (!copy)
    throw Failure(err::kPathFileAccess, "Cannot create a temporary folder", "orlenta-panel");
  if (auto why = runtime::copyPanelFolder(sampleFolder().toStdString(), copy->path().toStdString()))
    throw Failure(err::kPathFileAccess, "Cannot copy the sample panel folder: " + *why,
                  "orlenta-panel");
  return copy;
}

int run(const app::Options& options) {
  if (!options.script.isEmpty()) {
    app::releaseStopSignals();
    return app::runScriptMode(options.script, options.panel, sampleFolder(), options.journal,
                              options.memoryHost);
  }
  // Before anything is created, so that a stop at any moment unwinds all of it; a stop held
  // back since the start comes through now.
  app::StopSignals stop;
  if (!options.screenshot.isEmpty() || !options.contactSheet.isEmpty()) {
    // Rendered on a copy of their own: the sample folder needs none besides.
    const QString shown = options.panel.isEmpty() ? sampleFolder() : options.panel;
    if (const auto why = app::missingLanguage(options, shown)) {
      print("orlenta-panel: " + *why);
      return 2;
    }
    return options.screenshot.isEmpty() ? app::renderContactSheet(options, shown)
                                        : app::renderScreenshot(options, shown);
  }
  std::unique_ptr<QTemporaryDir> copy;
  QString folder = options.panel;
  if (folder.isEmpty()) {
    copy = copySample();
    folder = copy->path();
    app::removeAtFatalStart(folder);
    print("orlenta-panel: running on a copy of the sample panel folder: " + folder +
          " (removed at exit)");
  }
  if (const auto why = app::missingLanguage(options, folder)) {
    print("orlenta-panel: " + *why);
    return 2;
  }
  qt::PanelHost::Options hostOptions;
  // Under systemd standard error is the journal, which gets each report with its fields.
  if (options.journal && runtime::SystemJournal::standardErrorIsJournal())
    hostOptions.errorStream = nullptr;
  qt::PanelHost host(folder.toStdString(), hostOptions);
  if (options.journal) host.runtime().copyToSystemJournal();
  for (const app::Setting& s : options.settings)
    host.variables().assign(s.variable, app::settingValue(s));
  host.saveVariables();
  qt::attachKeypad(host, options.keypad);
  host.start();
  host.show();
  if (options.entry != 0) qt::touchAtCentre(host.widget("PasswortAusgabe", options.entry));
  if (app::fullScreenPlatform(options.platform)) host.window()->showFullScreen();
  app::startDone();
  if (!copy) print("orlenta-panel: running on the panel folder " + folder);
  return app::runUntilStopped(host, stop);
}

int start(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  int status = 0;
  auto options = app::parseOptions(arguments, status);
  if (!options) return status;
  options->journal = options->journal || runtime::SystemJournal::underSystemd();
  const auto runtimeFolder = app::useRuntimeFolder();
  if (options->check || options->audit) {
    app::releaseStopSignals();
    return app::runWithoutScreen(*options, sampleFolder, argc, argv);
  }
  if (options->helpAll) {
    // Qt names its own options only once its application object exists; none needs a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    char name[] = "orlenta-panel";
    char* nameOnly[] = {name, nullptr};
    int one = 1;
    QApplication application(one, nameOnly);
    return app::printHelpAll({name, "--help-all"});
  }
  if (options->script.isEmpty()) {
    if (const auto why = app::unusablePanelFolder(*options)) {
      print("orlenta-panel: " + *why);
      return 2;
    }
  }
  if (!app::choosePlatform(*options)) return 2;
  app::explainPlatformFailure(options->platform);
  std::vector<char*> qtArgs = qtArguments(argc, argv);
  int qtArgc = static_cast<int>(qtArgs.size()) - 1;
  QApplication application(qtArgc, qtArgs.data());
  QApplication::setApplicationName("orlenta-panel");
  QApplication::setStyle("Fusion");
  if (!app::platformHasScreen()) return app::kTryAgainLater;
  return run(*options);
}

}  // namespace

int main(int argc, char** argv) {
  // First of all, so that a stop in the first moments waits until it can end the panel cleanly.
  app::holdStopSignals();
  // A write past the file-size limit then fails as any full disk does, reported, with the old
  // file kept, instead of killing the panel; a closed standard error (a pipe whose reader went
  // away) fails its writes instead of killing the panel before its report reached the log.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  return app::lastResort([&] { return start(argc, argv); });
}
