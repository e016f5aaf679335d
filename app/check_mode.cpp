#include "app/check_mode.h"

#include <QCoreApplication>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/cp1252.h"
#include "check/panel_check.h"
#include "hosts/qt/qt_system.h"
#include "model/faults.h"
#include "runtime/files/panel_folder.h"
#include "runtime/reports/audit_log.h"
#include "runtime/reports/audit_reader.h"
#include "session/panel_runtime.h"

namespace orlenta::app {

namespace {

// "1 finding", "3 warnings".
std::string counted(size_t n, const std::string& what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// The summary line: what kept the folder from being clean, and the warnings apart from it.
std::string summary(const check::CheckResult& result, int status) {
  if (status == 2) return "cannot be checked";
  size_t warnings = 0;
  for (const check::Finding& f : result.findings) warnings += f.warning() ? 1 : 0;
  const size_t findings = result.findings.size() - warnings;
  std::string text = findings == 0 ? "checks clean" : counted(findings, "finding");
  if (warnings > 0) text += ", " + counted(warnings, "warning");
  return text;
}

}  // namespace

int runCheck(const QString& folder) {
  runtime::Faults faults;
  runtime::DiskFiles disk(folder.toStdString());
  qt::QtPictureLoader pictures(faults, disk);
  const check::CheckResult result = check::checkPanel(folder.toStdString(), pictures);
  for (const check::Finding& f : result.findings)
    std::printf("%s\n", runtime::displayText(check::formatFinding(f)).c_str());
  const int status = check::exitStatus(result);
  std::fprintf(stderr, "orlenta-panel: %s: %s\n", folder.toLocal8Bit().constData(),
               summary(result, status).c_str());
  return status;
}

int printAudit(const QString& folder) {
  std::error_code ec;
  if (!std::filesystem::is_directory(folder.toStdString(), ec)) {
    std::fprintf(stderr, "orlenta-panel: panel folder not found: %s\n",
                 folder.toLocal8Bit().constData());
    return 2;
  }
  if (const auto why = runtime::unreadablePanelFolder(folder.toStdString())) {
    std::fprintf(stderr, "orlenta-panel: %s\n", why->c_str());
    return 2;
  }
  // Reads only, so it needs no lock: a running panel may go on appending meanwhile.
  const std::string path = *runtime::PanelFolder(folder.toStdString()).resolve(runtime::kAuditFile);
  runtime::DiskFiles disk(folder.toStdString());
  const std::vector<std::string> files = runtime::auditFiles(disk, path);
  if (files.empty()) {
    std::fprintf(stderr, "orlenta-panel: no changes audited yet (%s)\n", path.c_str());
    return 0;
  }
  for (const std::string& file : files) {
    if (!runtime::printAudit(disk, file, stdout)) {
      const std::string why = disk.whyUnreadable(file);
      std::fprintf(stderr, "orlenta-panel: cannot read %s%s\n", file.c_str(),
                   why.empty() ? "" : (": " + why).c_str());
      return 2;
    }
  }
  return 0;
}

int runWithoutScreen(const Options& options, const std::function<QString()>& sampleFolder, int argc,
                     char** argv) {
  // Qt's image readers, without a display.
  QCoreApplication application(argc, argv);
  const QString folder = options.panel.isEmpty() ? sampleFolder() : options.panel;
  return options.check ? runCheck(folder) : printAudit(folder);
}

}  // namespace orlenta::app
