/*
 * Runs the modes that need no display: runWithoutScreen creates the core application, settles the
 * folder and hands it to the check or the audit. The check prints its findings on standard output
 * and one summary line on standard error, and a single status decides both the summary's wording
 * and the exit status.
 */
#include "app/check_mode.h"

#include <QCoreApplication>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/audit_mode.h"
#include "app/output_forms.h"
#include "base/cp1252.h"
#include "check/panel_check.h"
#include "hosts/qt/qt_system.h"
#include "model/faults.h"
#include "runtime/files/panel_folder.h"
#include "session/panel_runtime.h"

namespace orlenta::app {

namespace {

// "1 finding", "3 warnings".
std::string counted(size_t n, const std::string& what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// The summary line: what kept the folder from being clean, and the warnings apart from it.
std::string summary(const check::CheckResult& result, int status) {
  // Tested first, so an unreadable folder is never summed up as clean or by its number of
  // findings.
  if (status == 2) return "cannot be checked";
  size_t warnings = 0;
  for (const check::Finding& f : result.findings) warnings += f.warning() ? 1 : 0;
  // Warnings sit in the same list: five entries with two warnings give "3 findings, 2 warnings",
  // two warnings alone "checks clean, 2 warnings".
  const size_t findings = result.findings.size() - warnings;
  std::string text = findings == 0 ? "checks clean" : counted(findings, "finding");
  if (warnings > 0) text += ", " + counted(warnings, "warning");
  return text;
}

}  // namespace

int runCheck(const QString& folder, const QString& format) {
  runtime::Faults faults;
  runtime::DiskFiles disk(folder.toStdString());
  qt::QtPictureLoader pictures(faults, disk);
  const check::CheckResult result = check::checkPanel(folder.toStdString(), pictures);
  for (const check::Finding& f : result.findings) {
    // fputs adds no line end, so the JSON text has to bring its own; the text form gets one here.
    if (format == "json")
      std::fputs(findingJson(f).c_str(), stdout);
    else
      std::printf("%s\n", runtime::displayText(check::formatFinding(f)).c_str());
  }
  const int status = check::exitStatus(result);
  std::fprintf(stderr, "orlenta-panel: %s: %s\n", folder.toLocal8Bit().constData(),
               summary(result, status).c_str());
  return status;
}

int runWithoutScreen(const Options& options, const std::function<QString()>& sampleFolder, int argc,
                     char** argv) {
  // Qt's image readers, without a display.
  QCoreApplication application(argc, argv);
  // sampleFolder asks Qt for the program's directory, so it may be called only once the
  // application object above exists.
  const QString folder = options.panel.isEmpty() ? sampleFolder() : options.panel;
  return options.check ? runCheck(folder, options.format) : runAudit(options, folder);
}

}  // namespace orlenta::app
