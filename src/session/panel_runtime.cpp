#include "session/panel_runtime.h"

#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "base/cp1252.h"
#include "base/failure.h"
#include "control/support/procedure.h"
#include "model/display_config_entry.h"

namespace orlenta::runtime {

namespace {

constexpr const char* kProgramIniFile = "Parameter\\Program.ini";

// What tells the contents a write gives the control's file from any other: checksum and size.
std::string contentsMark(std::string_view contents) {
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32_z(crc, reinterpret_cast<const Bytef*>(contents.data()), contents.size());
  char mark[48];
  std::snprintf(mark, sizeof mark, "%08lx:%zu", static_cast<unsigned long>(crc), contents.size());
  return mark;
}

// Folding the journal is housekeeping: when it fails the journal simply stays.
void foldVariables(VariableStore& store) noexcept {
  try {
    store.fold();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orlenta: process variables not folded into %s: %s\n",
                 store.path().c_str(), e.what());
  }
}

// The folder is opened here first: a folder the user may not read or enter is named as such,
// not as the first file in it that then cannot be opened.
std::string checkedFolder(const std::string& folder) {
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec))
    throw Failure(err::kPathNotFound, "Panel folder not found: " + folder, "PanelRuntime");
  if (auto why = unreadablePanelFolder(folder))
    throw Failure(err::kPathFileAccess, *why, "PanelRuntime");
  return folder;
}

// The controller's variables when the folder holds a map for them; a map with findings
// stops the panel as an unreadable variable file does.
std::shared_ptr<ModbusVariables> controllerOf(const PanelFolder& folder, FileStore& files,
                                              std::shared_ptr<VariableStore> store,
                                              Faults& faults) {
  const auto path = folder.resolve(kModbusMapFile);
  if (!path || !files.exists(*path)) return nullptr;
  auto reader = files.openForReading(*path);
  if (!reader) {
    const std::string why = files.whyUnreadable(*path);
    throw Failure(err::kPathFileAccess,
                  "Controller map cannot be read: " + *path + (why.empty() ? "" : ": " + why),
                  "PanelRuntime");
  }
  std::string text, line;
  while (reader->readLine(line)) text += line + "\n";
  ParsedMap parsed = parseModbusMap(text);
  if (!parsed.findings.empty()) {
    const MapFinding& f = parsed.findings.front();
    throw Failure(err::kPathFileAccess,
                  "Controller map " + *path + ":" + std::to_string(f.line) + ": " + f.message,
                  "PanelRuntime");
  }
  return std::make_shared<ModbusVariables>(std::move(parsed.map), std::move(store), faults);
}

std::shared_ptr<VariableAccess> accessOf(const std::shared_ptr<VariableStore>& store,
                                         const std::shared_ptr<ModbusVariables>& controller) {
  if (controller) return controller;
  return store;
}

}  // namespace

std::optional<std::string> unreadablePanelFolder(const std::string& folder) {
  std::error_code ec;
  std::filesystem::directory_iterator listed(folder, ec);
  if (!ec && ::access(folder.c_str(), X_OK) != 0) ec.assign(errno, std::generic_category());
  if (!ec) return std::nullopt;
  return "Panel folder cannot be read: " + folder + ": " + ec.message();
}

std::shared_ptr<VariableAccess> PanelObjects::createVariableAccess() {
  faults_.check("CreateObject", "VariableAccess");
  return variables_;
}

std::shared_ptr<PanelServices> PanelObjects::createPanelServices() {
  faults_.check("CreateObject", "PanelServices");
  return panel_;
}

std::shared_ptr<ErrMessageServer> PanelObjects::createErrMessageServer() {
  faults_.check("CreateObject", "ErrMessageServer");
  ++serversCreated;
  return std::make_shared<ErrorLog>(disk_, logPath_, received_, faults_, errorStream,
                                    systemJournal);
}

void PanelObjects::embed(std::shared_ptr<VariableAccess> variables,
                         std::shared_ptr<PanelServices> panel) {
  if (variables) variables_ = std::move(variables);
  if (panel) panel_ = std::move(panel);
}

PanelRuntime::PanelRuntime(const std::string& root)
    : disk(checkedFolder(root)),
      lock(disk.folder()),
      folder(root),
      variables(std::make_shared<VariableStore>(files, *folder.resolve(kVariableFile), faults)),
      controller(controllerOf(folder, disk, variables, faults)),
      audited(std::make_shared<AuditedVariables>(
          accessOf(variables, controller),
          [store = variables.get(), controller = controller.get()](const std::string& n) {
            return controller && controller->maps(n) ? controller->known(n) : store->find(n);
          },
          disk, *folder.resolve(kAuditFile),
          reportToErrorLog(disk, *folder.resolve(kErrorLogFile), &systemJournal))),
      services(std::make_shared<FolderServices>(folder, *variables, faults)),
      objects(audited, services, disk, *folder.resolve(kErrorLogFile), received, faults) {
  audited->copyTo(&systemJournal);
  objects.systemJournal = &systemJournal;
  audited->procedure = [this] { return ctx_ != nullptr ? ctx_->currentProcedure() : ""; };
  audited->operatorName = [this] { return loggedInOperator(); };
  // The masters (the controller for what it maps, and Variables.txt) are written before any
  // file of the control's own, and a master that did not confirm the save or cannot be written
  // keeps that file from being written ahead of it. The control reports the failure with its
  // write. The controller goes first, so that the journal's audit part holds only what it took.
  // While the controller's thread carries out the save, the write waits for its outcome.
  controlFiles.saveMastersFirst = [this](const std::string& path, const std::string& contents) {
    handOverToController();
    if (controllerBusy()) {
      awaitedWrite_.emplace(path, contents);
      return false;
    }
    if (controllerFailed_)
      throw Failure(err::kDeviceIo,
                    "Program.ini is not written: the controller did not confirm the save",
                    "PanelRuntime");
    try {
      saveMastersAhead(contents);
    } catch (...) {
      reportedByControl_ = true;
      throw;
    }
    return true;
  };
  // The audit records of a save ride in its journal record, marked with the contents the
  // control's file gets after it; those a crash kept from the audit file are appended at the
  // next start, before any fold.
  variables->auditPart = [this] {
    const bool awaited = writing_ || controlFiles.behind();
    return audited->journalPart(awaited ? awaitedMark_ : "");
  };
  variables->load();
  const auto programIni = folder.resolve(kProgramIniFile);
  const auto iniNow = programIni ? disk.readContents(*programIni) : std::nullopt;
  audited->resume(variables->journalAudit(), iniNow ? contentsMark(*iniNow) : "none");
  if (variables->foldDue()) foldVariables(*variables);
}

// The stop folds only what the next start would fold anyway: a short journal costs that start
// less than the fold would cost this stop.
PanelRuntime::~PanelRuntime() {
  stopController();
  if (!variables->unsaved() && variables->foldDue()) foldVariables(*variables);
}

bool PanelRuntime::foldIfDue() noexcept {
  if (saving_ || variables->unsaved() || !variables->idleCompactionDue()) return false;
  foldVariables(*variables);
  return true;
}

Platform PanelRuntime::platform() {
  Platform p;
  p.objects = &objects;
  p.files = &controlFiles;
  return p;
}

// The variable file's save of a write of the control's file, marked with what that write
// gives the file.
void PanelRuntime::saveMastersAhead(const std::string& contents) {
  try {
    awaitedMark_ = contentsMark(contents);
    writing_ = true;
    variables->save();
    writing_ = false;
    wroteControlFile_ = true;
  } catch (...) {
    writing_ = false;
    throw;
  }
}

bool PanelRuntime::saveVariables() noexcept {
  // A message box of this save runs an event loop, which may ask for another save.
  if (saving_) return false;
  saving_ = true;
  handOverToController();
  if (awaitedWrite_ && !controllerBusy()) finishAwaitedWrite();
  // While the controller's thread saves, its outcome is not known: the audit waits for it.
  const bool settling = controllerBusy();
  const bool controllerSaved = settling || !std::exchange(controllerFailed_, false);
  std::optional<Failure> failed;
  try {
    variables->save();
  } catch (const Failure& f) {
    failed = f;
  } catch (const std::exception& e) {
    failed = Failure(err::kInternal, e.what(), "PanelRuntime");
  }
  const bool iniFailed = controlFiles.takeFailure();
  const bool eventRunning = ctx_ != nullptr && !ctx_->running.empty();
  const bool wroteBoth =
      !settling && std::exchange(wroteControlFile_, false) && !controlFiles.behind();
  if (wroteBoth) audited->controlFileWritten();
  audited->endSave(!failed && !controlFiles.behind() && !eventRunning && !settling);
  const std::string procedure = audited->takeProcedure();
  // A retry of changes already reported is not reported again; new changes are.
  const bool reported = std::exchange(reportedByControl_, false);
  const bool tell = failed && (!procedure.empty() || !failedBefore_);
  if (tell && !reported) notSaved(*failed, procedure);
  failedBefore_ = failed.has_value();
  // The controller's box has said it when its save kept Program.ini from being written.
  std::optional<std::string> told;
  if ((tell || (iniFailed && controllerSaved)) && ctx_ != nullptr) {
    tellOperator(kNotSavedText, kNotSavedFallback);
    told = failed ? variables->path() + ": " + failed->description() : controlFiles.lastFailure();
  }
  if (tellNotSavedInController_) told = "controller not saved: " + controllerFailure_;
  tellController();
  saving_ = false;
  announce(wroteBoth && !failed && controllerSaved, told);
  lastSaveSucceeded_ = !failed && controllerSaved;
  return lastSaveSucceeded_;
}

void PanelRuntime::startController(std::function<void()> wake) {
  if (controller && !controllerStopped_) controller->start(std::move(wake));
}

void PanelRuntime::setControllerWake(std::function<void()> wake) {
  if (controller) controller->setWake(std::move(wake));
}

ModbusVariables::News PanelRuntime::pollController() noexcept {
  if (!controller || saving_ || (ctx_ != nullptr && !ctx_->running.empty())) return {};
  takeControllerNews(controller->update());
  // A save came back, or the write waiting for one can go: the rest of the step.
  if (!controllerNews_.saves.empty() || (awaitedWrite_ && !controllerBusy())) saveVariables();
  return std::exchange(controllerNews_, {});
}

void PanelRuntime::stopController() noexcept {
  if (!controller || controllerStopped_) return;
  handOverToController();
  takeControllerNews(controller->stop());
  controllerStopped_ = true;
  saveVariables();
}

void PanelRuntime::handOverToController() noexcept {
  if (controller && controller->handOver()) takeControllerNews(controller->update());
}

// The controller's outcome of a save: only what it confirmed goes to the audit; a change made
// elsewhere that the save overwrote is marked there, and told, as is a save it did not take,
// once the event has ended (a box inside a running procedure would let other events in).
void PanelRuntime::takeControllerNews(ModbusVariables::News news) noexcept {
  try {
    for (const ControllerSave& save : news.saves) {
      for (const std::string& name : save.unconfirmed) audited->drop(name);
      for (const auto& [name, held] : save.overwritten) audited->markOverwritten(name, held);
      tellOverwritten_ = tellOverwritten_ || !save.overwritten.empty();
      if (!save.failure) continue;
      reportToErrorLog(disk, *folder.resolve(kErrorLogFile), &systemJournal,
                       "controller not saved")(*save.failure);
      tellNotSavedInController_ = true;
      controllerFailure_ = save.failure->description();
      controllerFailed_ = true;
    }
    // Losing the controller is logged when it happens, also when no event reads it then.
    if (news.link && controller->offline())
      reportToErrorLog(disk, *folder.resolve(kErrorLogFile), &systemJournal, "controller offline")(
          Failure(err::kDeviceIo, controller->offlineWhy(), "ModbusVariables"));
    controllerNews_.values = controllerNews_.values || news.values;
    controllerNews_.link = controllerNews_.link || news.link;
    for (ControllerSave& save : news.saves) controllerNews_.saves.push_back(std::move(save));
  } catch (...) {
  }
}

// The control's write that waited for the controller: made once it confirmed the save, given
// up (and reported under the procedure that wrote) when it did not.
void PanelRuntime::finishAwaitedWrite() noexcept {
  const auto [path, contents] = *std::exchange(awaitedWrite_, std::nullopt);
  try {
    if (controllerFailed_) {
      const Failure f(err::kDeviceIo,
                      "Program.ini is not written: the controller did not confirm the save",
                      "PanelRuntime");
      controlFiles.giveUp(path, f.description());
      notSaved(f, "WerteSchreiben");
      return;
    }
    saveMastersAhead(contents);
  } catch (...) {
    controlFiles.giveUp(path, "not written: the process variables were not saved before it");
    return;  // the variable file's own save after this reports it
  }
  try {
    controlFiles.writeAwaited(path, contents);
  } catch (const Failure& f) {
    notSaved(f, "WerteSchreiben");
  } catch (const std::exception& e) {
    notSaved(Failure(err::kPathFileAccess, e.what(), "PanelRuntime"), "WerteSchreiben");
  }
}

void PanelRuntime::announce(bool confirmed, const std::optional<std::string>& failure) noexcept {
  try {
    if (confirmed && saved) saved();
    if (failure && saveFailed) saveFailed(*failure);
  } catch (const std::exception& e) {
    // What an application does with the news is its own; the save stands as it is, and its
    // own text says what failed.
    std::fprintf(stderr, "orlenta: the application's handler of a save failed: %s\n", e.what());
  } catch (...) {
    std::fputs("orlenta: the application's handler of a save failed\n", stderr);
  }
}

void PanelRuntime::notSaved(const Failure& f, const std::string& procedure) noexcept {
  try {
    if (ctx_ != nullptr) {
      ErrMessage(*ctx_, f.number(), f.description(), f.source(),
                 procedure.empty() ? "saveVariables" : procedure);
      return;
    }
    std::fprintf(stderr, "orlenta: process variables not saved to %s: %s\n",
                 variables->path().c_str(), f.description().c_str());
  } catch (...) {
  }
}

void PanelRuntime::tellController() noexcept {
  if (std::exchange(tellOverwritten_, false))
    tellOperator(kControllerOverwroteText, kControllerOverwroteText);
  if (std::exchange(tellNotSavedInController_, false))
    tellOperator(kControllerNotSavedText, kControllerNotSavedText);
}

// The operator's message box shows the language text, or `fallback` where the panel has none;
// a box that cannot be shown leaves the error log and standard error to tell it.
void PanelRuntime::tellOperator(const char* textKey, const char* fallback) noexcept {
  try {
    MessageBoxes* boxes = ctx_ != nullptr ? &ctx_->messages() : operatorMessages;
    if (boxes == nullptr) return;
    const std::optional<std::string> text = languageTexts().text(textKey);
    boxes->showMessage(text && !text->empty() ? *text : fallback);
  } catch (...) {
  }
}

std::string PanelRuntime::language() const {
  const auto value = variables->find(hostvars::kSprache);
  return languageCode(value ? &*value : nullptr);
}

// The display configuration is read at each save, as the control reads it at each show.
std::optional<std::string> PanelRuntime::loggedInOperator() noexcept {
  try {
    const auto path = folder.resolve(kDisplayConfigFile);
    const auto text = path ? disk.readAll(*path, 1024 * 1024) : std::nullopt;
    const auto variable = text ? operatorVariableOf(*text) : std::nullopt;
    if (!variable) return std::nullopt;
    const auto value = controller && controller->maps(*variable) ? controller->known(*variable)
                                                                 : variables->find(*variable);
    if (!value) return std::string();
    return cp1252ToUtf8(toText(*value));
  } catch (...) {
    return std::string();  // named, but holding no text: no one the audit can name
  }
}

LanguageTexts PanelRuntime::languageTexts() {
  auto path = folder.resolve(languageFile(language()));
  if (!path) return {};
  return LanguageTexts::read(disk, *path);
}

}  // namespace orlenta::runtime
