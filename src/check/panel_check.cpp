/*
 * Runs the checks of a panel folder one after another into a single list of findings and sorts it
 * at the end. A folder that cannot be read ends the run at once. The display configuration is read
 * first because the picture, machine and language checks work from it, and the variables are read
 * before the machine and language checks, which need their values. After each stage, the findings
 * left without a code get the code of that stage.
 */
#include "check/panel_check.h"

#include <algorithm>
#include <filesystem>

#include "base/cp1252.h"
#include "base/failure.h"
#include "base/variable_names.h"
#include "check/controller_map_check.h"
#include "check/display_config.h"
#include "check/folder_files.h"
#include "check/folder_safety.h"
#include "check/language_check.h"
#include "check/screen_pictures.h"
#include "check/variable_check.h"
#include "control/shell/identity.h"
#include "control/shell/screen.h"

namespace orlenta::check {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> unreadableFolder(const std::string& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return "panel folder not found";
  // is_directory can succeed on a folder whose entries may not be listed, so the folder is opened
  // once as a trial.
  fs::directory_iterator it(folder, ec);
  if (ec) return "panel folder cannot be read: " + ec.message();
  return std::nullopt;
}

DisplayConfig displayConfig(const runtime::PanelFolder& folder, const std::string& ocx,
                            std::string& file, Findings& out) {
  const std::string path = *folder.resolve(ocx + "\\" + ocx + ".ini");
  // Set before any return, since the caller passes the name on to later checks even when no
  // configuration could be read.
  file = shown(folder, path);
  std::optional<std::vector<std::string>> lines;
  try {
    lines = readLines(folder, path);
  } catch (const Failure& f) {
    out.push_back({file, 0, "display configuration cannot be read: " + f.description()});
    return {};
  }
  if (!lines) {
    out.push_back({file, 0,
                   std::string(isFile(folder, path) ? "display configuration cannot be read"
                                                    : "display configuration is missing") +
                       ": no footer key is in use"});
    return {};
  }
  for (Finding& f : lintDisplayConfig(*lines, file)) out.push_back(std::move(f));
  return readDisplayConfig(*lines);
}

void checkPicture(const runtime::PanelFolder& folder, const PictureUse& use,
                  PictureLoader& pictures, Findings& out) {
  const std::string name = runtime::displayText(use.name);
  auto path = folder.resolve(use.name);
  auto finding = [&](const std::string& file, const std::string& problem) {
    // With no configuration entry behind the picture, the finding stands at the picture itself;
    // otherwise it stands at the line that names it.
    if (use.file.empty())
      out.push_back({file, 0, "picture " + problem + " (" + use.what + ")"});
    else
      out.push_back(
          {use.file, use.line, "picture '" + name + "' " + problem + " (" + use.what + ")"});
  };
  if (!path) return finding(name, "is refused: its name leaves the panel folder");
  if (!isFile(folder, *path)) return finding(shown(folder, *path), "is missing");
  // Such a picture, for example a footer .WMF, is checked for presence alone.
  if (!use.loadable) return;
  // Exceptions become findings, so one broken picture does not end the run.
  try {
    if (!pictures.load(*path)) finding(shown(folder, *path), "does not load");
  } catch (const Failure& f) {
    finding(shown(folder, *path), "does not load: " + f.description());
  } catch (const std::exception& e) {
    finding(shown(folder, *path), std::string("does not load: ") + e.what());
  }
}

// The machine the panel shows without a [MachineN]: its footer has only the exit key. Named
// once, at the variable; a misspelt section is the finding of its own instead.
void shownMachine(const DisplayConfig& config, const std::string& configFile,
                  const CheckedVariables& variables, Findings& out) {
  const auto it = variables.values.find(vars::kAktuelleMaschine);
  if (!config.present || it == variables.values.end()) return;
  int16_t machine = 0;
  try {
    machine = toInteger(it->second);
  } catch (const Failure&) {
    return;  // named by the check of the variables
  }
  const std::string section = kMachineSectionPrefix + std::to_string(machine);
  if (config.section(section) || config.misspelt(section)) return;
  // Starts from the variable's place, so the finding points at the line that chooses the machine
  // and not at the configuration.
  Finding f = variables.place(vars::kAktuelleMaschine);
  f.message = "the panel shows machine " + std::to_string(machine) + " (" +
              vars::kAktuelleMaschine + "), and " + configFile + " has no [" + section +
              "]: its footer has only the exit key";
  f.code = "missing-machine";
  out.push_back(std::move(f));
}

}  // namespace

int exitStatus(const CheckResult& result) {
  if (result.unreadable) return 2;
  // An empty list gives 0 as well; a single error among warnings gives 1.
  return std::all_of(result.findings.begin(), result.findings.end(),
                     [](const Finding& f) { return f.warning(); })
             ? 0
             : 1;
}

CheckResult checkPanel(const std::string& root, PictureLoader& pictures, const std::string& ocx) {
  CheckResult result;
  if (auto why = unreadableFolder(root)) {
    result.unreadable = true;
    result.findings.push_back({root, 0, *why});
    return result;
  }
  const runtime::PanelFolder folder(root);
  Findings& out = result.findings;
  // The findings each check makes without a kind of their own are of its kind.
  size_t coded = 0;
  // `coded` is the index of the first finding not yet looked at. If the first check leaves three
  // findings, its call handles 0 to 2 and the next call begins at 3. Each call must therefore come
  // before the next check adds findings, and sorting has to wait until the last one, since it
  // would move findings across that index.
  auto kind = [&](const char* code) {
    for (; coded < out.size(); ++coded)
      if (out[coded].code.empty()) out[coded].code = code;
  };
  std::string configFile;
  const DisplayConfig config = displayConfig(folder, ocx, configFile, out);
  kind("display-config");
  for (Finding& f : missingPictureEntries(config, configFile)) out.push_back(std::move(f));
  kind("footer-entry");
  for (const PictureUse& use : screenPictures(config, configFile, ocx))
    checkPicture(folder, use, pictures, out);
  kind("picture");
  const CheckedVariables variables = checkVariables(folder, out);
  shownMachine(config, configFile, variables, out);
  kind("variables");
  checkLanguages(folder, variables.values, config, out);
  kind("language");
  checkFolderSafety(folder, out);
  kind("folder");
  checkControllerMap(folder, out);
  kind("controller-map");
  sortFindings(out);
  return result;
}

CheckResult checkPanel(const std::string& root, PictureLoader& pictures) {
  const std::string file = identity::kComponentFile;
  // Cuts the last extension: "Name.ext" gives "Name".
  return checkPanel(root, pictures, file.substr(0, file.rfind('.')));
}

}  // namespace orlenta::check
