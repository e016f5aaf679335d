#include "session/panel_runtime.h"

#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <set>
#include <utility>

#include "base/cp1252.h"
#include "base/failure.h"
#include "base/text_keys.h"
#include "control/support/procedure.h"
#include "model/display_config_entry.h"
#include "runtime/reports/report_stream.h"
#include "runtime/saving/save_copies.h"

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

// Every file the panel writes: its folder is locked with the panel folder's own.
std::vector<std::string> writtenFiles(const PanelFolder& folder) {
  std::vector<std::string> out;
  for (const char* name : {kVariableFile, kProgramIniFile, kErrorLogFile, kAuditFile})
    if (std::optional<std::string> path = folder.resolve(name)) out.push_back(*path);
  if (std::optional<std::string> variables = folder.resolve(kVariableFile))
    out.push_back(journalPathOf(*variables));
  return out;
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

// An application's own variables, over the folder's store; one master at a time.
std::shared_ptr<ApplicationVariables> applicationOf(
    const std::shared_ptr<ModbusVariables>& controller,
    std::shared_ptr<ProcessVariables> application, const std::shared_ptr<VariableStore>& store,
    Faults& faults) {
  if (!application) return nullptr;
  if (controller)
    throw Failure(err::kInvalidCall,
                  "The panel folder maps a controller (Parameter\\Modbus.ini), and the "
                  "application gives process variables of its own: one master at a time",
                  "PanelRuntime");
  return std::make_shared<ApplicationVariables>(std::move(application), store, faults);
}

std::shared_ptr<VariableAccess> accessOf(const std::shared_ptr<VariableStore>& store,
                                         const std::shared_ptr<Master>& master) {
  if (master) return master;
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

PanelRuntime::PanelRuntime(const std::string& root, std::FILE* errorStream,
                           std::shared_ptr<ProcessVariables> own)
    : disk(checkedFolder(root)),
      folder(root),
      lock(disk.folder(), writtenFiles(folder)),
      controlFiles(files, faults, *folder.resolve(kProgramIniFile), *this),
      variables(std::make_shared<VariableStore>(files, *folder.resolve(kVariableFile), faults)),
      controller(controllerOf(folder, disk, variables, faults)),
      application(applicationOf(controller, std::move(own), variables, faults)),
      master(controller ? std::shared_ptr<Master>(controller) : application),
      audited(std::make_shared<AuditedVariables>(
          accessOf(variables, master),
          [store = variables.get(), master = master.get()](const std::string& n) {
            return master && master->maps(n) ? master->known(n) : store->find(n);
          },
          disk, *folder.resolve(kAuditFile), reporter("audit not written"))),
      services(std::make_shared<FolderServices>(folder, *variables, faults)),
      objects(audited, services, disk, *folder.resolve(kErrorLogFile), received, faults),
      auditReporter_(reporter("audit not written")) {
  objects.systemJournal = &systemJournal;
  objects.errorStream = errorStream;
  audited->procedure = [this] { return ctx_ != nullptr ? ctx_->currentProcedure() : ""; };
  audited->operatorName = [this] { return loggedInOperator(); };
  variables->load();
  keepDamagedJournal();
  std::vector<SaveRecord> undecided = recoverCopies();
  // An intent the controller has yet to decide stays in the journal until it is.
  if (variables->foldDue() && undecided.empty()) {
    // The copies made from the records the fold drops are made durable first.
    syncCopies();
    foldVariables();
  }
  saver_ = std::make_unique<Saver>(
      *variables, *audited, master.get(), disk, faults,
      Saver::Paths{*folder.resolve(kProgramIniFile), *folder.resolve(kAuditFile)}, &systemJournal,
      static_cast<Saver::Owner&>(*this));
  saver_->undecided(std::move(undecided));
  saver_->continueChain(chainHead_);
  saver_->start();
}

// Reports made outside a control's procedure go where the error-message server's go, the
// application's copy and the host's standard error included.
AuditReporter PanelRuntime::reporter(std::string what) {
  return [this, what = std::move(what)](const Failure& f) {
    (void)deliverReport(disk, *folder.resolve(kErrorLogFile), received, &systemJournal,
                        objects.errorStream,
                        {static_cast<double>(f.number()), f.description(), f.source(), what});
  };
}

// Folding the journal is housekeeping: when it fails the journal simply stays.
void PanelRuntime::foldVariables() noexcept {
  try {
    variables->fold();
  } catch (const Failure& f) {
    reporter("variables not folded")(f);
  } catch (const std::exception& e) {
    reporter("variables not folded")(Failure(err::kInternal, e.what(), "VariableStore"));
  }
}

PanelRuntime::~PanelRuntime() {
  stopController();
}

// Program.ini and the audit take what the journal's saves hold, whatever a kill or a power
// cut kept from them; a journal of an older panel has its audit groups appended as before.
// Returns the intents for the controller that the journal holds without their outcome.
std::vector<SaveRecord> PanelRuntime::recoverCopies() noexcept {
  std::vector<SaveRecord> intents;
  try {
    std::vector<SaveRecord> saves;
    std::set<std::string> decided;
    for (const std::string& part : variables->journalParts()) {
      if (!isSaveRecord(part)) continue;
      SaveRecord record = parseSaveRecord(part);
      if (!record.outcome.empty()) decided.insert(record.outcome);
      (record.intent.empty() ? saves : intents).push_back(std::move(record));
    }
    std::erase_if(intents, [&](const SaveRecord& r) { return decided.count(r.intent) != 0; });
    if (!intents.empty() && !master) {
      reportFailure(Failure(err::kDeviceIo,
                            "A save for the controller was cut short at the last stop, and the "
                            "folder maps no controller any more: it is not recorded",
                            "PanelRuntime"),
                    "PanelRuntime");
      intents.clear();
    }
    const std::string& last = variables->journalAudit();
    if (!last.empty() && !isSaveRecord(last)) {
      const auto programIni = folder.resolve(kProgramIniFile);
      const auto iniNow = programIni ? disk.readContents(*programIni) : std::nullopt;
      audited->resume(last, iniNow ? contentsMark(*iniNow) : "none");
    }
    const CopiesFailures failed = bringCopiesUpToDate(disk, saves, *folder.resolve(kProgramIniFile),
                                                      *folder.resolve(kAuditFile));
    if (failed.programIni) reportFailure(*failed.programIni, "PanelRuntime");
    if (failed.audit) reportAuditFailure(*failed.audit);
    chainHead_ = chainHeadOf(disk, saves, *folder.resolve(kAuditFile));
  } catch (const Failure& f) {
    reportFailure(f, "PanelRuntime");
  } catch (const std::exception& e) {
    reportFailure(Failure(err::kInternal, e.what(), "PanelRuntime"), "PanelRuntime");
  }
  return intents;
}

// A damaged last record is dropped as a cut one is, but said, and the journal kept beside it
// as it was for a look with --check before the next save writes the journal anew.
void PanelRuntime::keepDamagedJournal() noexcept {
  const std::optional<size_t> at = variables->journalDamagedAt();
  if (!at) return;
  const std::string kept = variables->journalPath() + ".damaged";
  try {
    if (const auto bytes = disk.readContents(variables->journalPath()))
      disk.replaceContents(kept, *bytes);
    reportFailure(Failure(err::kTypeMismatch,
                          "Process-variable journal " + variables->journalPath() + ", byte " +
                              std::to_string(*at) +
                              ": its last record fails its checksum and is dropped; the journal "
                              "is kept as " +
                              kept,
                          "VariableStore"),
                  "PanelRuntime");
  } catch (const Failure& f) {
    reportFailure(f, "PanelRuntime");
  }
}

void PanelRuntime::syncCopies() noexcept {
  for (const char* copy : {kProgramIniFile, kAuditFile}) {
    try {
      if (const auto path = folder.resolve(copy)) disk.syncCopy(*path);
    } catch (const Failure& f) {
      reportFailure(f, "PanelRuntime");
    }
  }
}

bool PanelRuntime::foldIfDue() noexcept {
  if (saving_ || stopped_) return false;
  return saver_->foldIfDue(true);
}

Platform PanelRuntime::platform() {
  Platform p;
  p.objects = &objects;
  p.files = &controlFiles;
  return p;
}

void PanelRuntime::iniWritten(const std::vector<IniSetting>& settings) {
  saver_->iniWritten(settings);
}

void PanelRuntime::iniRefused(const std::string& why) {
  saver_->iniRefused(why);
}

bool PanelRuntime::saveVariables() noexcept {
  // A message box of this save runs an event loop, which may ask for another save.
  if (saving_ || stopped_) return true;
  saving_ = true;
  const uint64_t failuresBefore = saver_->failures();
  saver_->afterEvent();
  // What the controller refused before any request comes back at once.
  if (master) takeControllerNews(master->update());
  saver_->poll(ctx_ != nullptr);
  tellController();
  saving_ = false;
  return saver_->failures() == failuresBefore;
}

void PanelRuntime::startController(std::function<void()> wake) {
  setControllerWake(std::move(wake));
  if (controller && !stopped_) controller->start([this] { this->wake(); });
  if (application && !stopped_) application->setWake([this] { this->wake(); });
}

void PanelRuntime::setControllerWake(std::function<void()> wake) {
  std::lock_guard lock(wakeMutex_);
  wake_ = std::move(wake);
}

void PanelRuntime::wake() noexcept {
  try {
    std::lock_guard lock(wakeMutex_);
    if (wake_) wake_();
  } catch (...) {
  }
}

ModbusVariables::News PanelRuntime::pollController() noexcept {
  if (!pollSaves()) return {};
  return std::exchange(controllerNews_, {});
}

// The news stay for the next pollController; false while a step or an event runs.
bool PanelRuntime::pollSaves() noexcept {
  if (saving_ || stopped_ || eventRunning()) return false;
  saving_ = true;
  if (master) takeControllerNews(master->update());
  saver_->poll(ctx_ != nullptr);
  tellController();
  saving_ = false;
  return true;
}

// The writer first: a save's intent lets the controller's thread begin; then the controller,
// whose outcome makes the save's commit, which the writer makes.
bool PanelRuntime::settle(std::chrono::milliseconds within) noexcept {
  const auto deadline = std::chrono::steady_clock::now() + within;
  pollSaves();
  saver_->settle(deadline);
  bool settled = true;
  try {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (controller && !controller->settle(std::max(left, std::chrono::milliseconds(0))))
      settled = false;
  } catch (...) {
    settled = false;
  }
  pollSaves();
  if (!saver_->settle(deadline)) settled = false;
  pollSaves();
  return settled;
}

void PanelRuntime::stopController() noexcept {
  if (stopped_) return;
  saver_->afterEvent();
  // A save's intent first, so that the controller's thread may write it within its bound.
  if (master) saver_->settle(std::chrono::steady_clock::now() + std::chrono::seconds(10));
  stopped_ = true;
  if (controller) takeControllerNews(controller->stop());
  if (application) {
    application->setWake(nullptr);
    takeControllerNews(application->update());
  }
  saver_->stop();
}

// The controller's outcome of a save: a change made elsewhere that the save overwrote is
// told, as is a save it did not take, once the event has ended (a box inside a running
// procedure would let other events in); the saver audits only what it confirmed.
void PanelRuntime::takeControllerNews(ModbusVariables::News news) noexcept {
  try {
    for (ControllerSave& save : news.saves) {
      tellOverwritten_ = tellOverwritten_ || !save.overwritten.empty() || save.changedWhileSaving;
      if (save.failure) {
        reporter("controller not saved")(*save.failure);
        tellNotSavedInController_ = true;
        controllerFailure_ = save.failure->description();
      }
      saver_->controllerSaved(save);
    }
    // Losing the controller is logged when it happens, also when no event reads it then.
    if (news.link && controller && controller->offline())
      reporter("controller offline")(
          Failure(err::kDeviceIo, controller->offlineWhy(), "ModbusVariables"));
    controllerNews_.values = controllerNews_.values || news.values;
    controllerNews_.link = controllerNews_.link || news.link;
    for (ControllerSave& save : news.saves) controllerNews_.saves.push_back(std::move(save));
  } catch (...) {
  }
}

void PanelRuntime::announce(bool confirmed, const std::optional<std::string>& failure) noexcept {
  try {
    if (confirmed && saved) saved();
    if (failure && saveFailed) saveFailed(*failure);
  } catch (const std::exception& e) {
    reportHandlerFailure(e.what());
  } catch (...) {
    reportHandlerFailure("Unknown failure");
  }
}

// What an application does with the news is its own; its own text says what failed.
void PanelRuntime::reportHandlerFailure(const std::string& what) noexcept {
  try {
    reporter("save handler failed")(Failure(err::kInternal, what, "Application"));
  } catch (...) {
  }
}

void PanelRuntime::reportFailure(const Failure& f, const std::string& procedure) noexcept {
  try {
    if (ctx_ != nullptr) {
      ErrMessage(*ctx_, f.number(), f.description(), f.source(),
                 procedure.empty() ? "saveVariables" : procedure);
      return;
    }
    reporter(procedure.empty() ? "saveVariables" : procedure)(f);
  } catch (...) {
  }
}

// A save tried again and again on the same fault reports it once, not at every event.
void PanelRuntime::reportAuditFailure(const Failure& f) noexcept {
  try {
    std::pair<int32_t, std::string> cause{f.number(), f.description()};
    if (auditReported_ == cause) return;
    auditReported_ = std::move(cause);
    auditReporter_(Failure(f.number(), f.description(), "AuditLog"));
  } catch (...) {
  }
}

void PanelRuntime::tellController() noexcept {
  if (ctx_ == nullptr && operatorMessages == nullptr) return;
  if (std::exchange(tellOverwritten_, false)) tellOperator(texts::kControllerOverwrote);
  if (std::exchange(tellNotSavedInController_, false)) {
    tellOperator(texts::kControllerNotSaved);
    announce(false, "controller not saved: " + controllerFailure_);
  }
}

// The operator's message box shows the language text, or its built-in text where the panel has
// none; a box that cannot be shown leaves the error log and standard error to tell it.
void PanelRuntime::tellOperator(const char* textKey) noexcept {
  try {
    MessageBoxes* boxes = ctx_ != nullptr ? &ctx_->messages() : operatorMessages;
    if (boxes == nullptr) return;
    boxes->showMessage(languageTexts().shown(textKey));
  } catch (...) {
  }
}

// A save's one durable write takes what the disk takes; ten seconds is far beyond it.
std::chrono::milliseconds PanelRuntime::longestSave() const {
  const std::chrono::milliseconds disk(10000);
  return controller ? controller->longestSettle() + disk : disk;
}

std::string PanelRuntime::language() const {
  const auto value = variables->find(hostvars::kSprache);
  return languageCode(value ? &*value : nullptr);
}

// The display configuration is read at each save, as the control reads it at each show.
std::optional<std::string> PanelRuntime::loggedInOperator() noexcept {
  if (namedOperator_) return namedOperator_;
  try {
    const auto path = folder.resolve(kDisplayConfigFile);
    const auto text = path ? disk.readAll(*path, 1024 * 1024) : std::nullopt;
    const auto variable = text ? operatorVariableOf(*text) : std::nullopt;
    if (!variable) return std::nullopt;
    const auto value =
        master && master->maps(*variable) ? master->known(*variable) : variables->find(*variable);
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
