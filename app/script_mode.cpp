/*
 * Runs a session script on a temporary copy of a panel folder and turns the outcome into an exit
 * status. The script is read and parsed before anything is copied, so a bad script leaves no
 * folder behind. One of two hosts is then wrapped in its driver, and both drivers go through the
 * same runSteps. Standard output is left to that run, while the notices written here go to
 * standard error.
 */
#include "app/script_mode.h"

#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>

#include "app/temporary_folder.h"
#include "base/failure.h"
#include "hosts/qt/panel_host.h"
#include "hosts/qt/script_driver/script_driver_qt.h"
#include "script/memory_driver.h"
#include "script/runner.h"
#include "session/panel_runtime.h"

namespace orlenta::app {

namespace {

void say(const std::string& text) {
  std::cerr << "orlenta-panel: " << text << std::endl;
}

// No value means the file could not be read; an empty file gives empty text and goes on to the
// parser.
std::optional<std::string> readScript(const QString& file) {
  // A file really named "-" can still be reached as "./-".
  if (file == "-")
    return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  std::ifstream in(std::filesystem::path(file.toStdString()), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

// A fresh writable copy of the folder; the original is never written.
std::unique_ptr<QTemporaryDir> copyFolder(const QString& folder) {
  std::string why;
  auto copy = copyPanelFolderTemporarily(folder, "orlenta-script", why);
  if (!copy) say(why);
  return copy;
}

int runOnMemoryHost(const script::ParsedScript& parsed, const QString& folder, bool journal) {
  script::MemoryDriver driver(folder.toStdString(), stderr);
  // Switched on before the first step, so that the reports of the whole script are covered.
  if (journal) driver.runtime().copyToSystemJournal();
  return script::runSteps(parsed, driver, std::cout, std::cerr);
}

int runOnQtHost(const script::ParsedScript& parsed, const QString& folder, bool journal) {
  qt::PanelHost::Options options;
  // Nobody sits at the screen during a script, so a message box left open would hold up the run.
  options.answerMessages = true;
  qt::PanelHost host(folder.toStdString(), options);
  if (journal) host.runtime().copyToSystemJournal();
  // Built on the host and declared after it, so the driver is destroyed first.
  qt::QtScriptDriver driver(host);
  return script::runSteps(parsed, driver, std::cout, std::cerr);
}

}  // namespace

int runScriptMode(const QString& scriptFile, const QString& panel, const QString& sampleFolder,
                  bool journal, bool memoryHost) {
  const auto text = readScript(scriptFile);
  if (!text) {
    say("cannot read the script " + scriptFile.toStdString());
    return script::kUnusable;
  }
  const script::ParsedScript parsed = script::parseScript(*text);
  if (parsed.error) return script::rejected(*parsed.error, std::cerr);
  const auto copy = copyFolder(panel.isEmpty() ? sampleFolder : panel);
  if (!copy) return script::kUnusable;
  say("running the script on a copy of the panel folder: " + copy->path().toStdString());
  // Stays so when a Failure ends the run, which then counts as an unusable folder and keeps the
  // copy.
  int status = script::kUnusable;
  try {
    // The host lives only inside the called function, so it is gone before the copy is removed or
    // its path reported.
    status = memoryHost ? runOnMemoryHost(parsed, copy->path(), journal)
                        : runOnQtHost(parsed, copy->path(), journal);
  } catch (const Failure& f) {
    say("the panel folder cannot be used: " + f.description());
  }
  // A session that did not hold leaves its copy behind, to be looked into.
  copy->setAutoRemove(status == script::kAllHeld);
  // Also reached after a failed expectation, so the path is the last thing said.
  if (status != script::kAllHeld) say("the copy is kept: " + copy->path().toStdString());
  return status;
}

}  // namespace orlenta::app
