#pragma once
// Everything of the runtime that one panel folder needs, without any toolkit: the files, the
// process-variable store, the panel services, the error-message server and the fault hooks.
// A host adds its screen, its message boxes and its pictures and runs the control on it.
//
//   runtime::PanelRuntime rt("/srv/panel");   // throws when the variable file is unusable
//   Platform p = rt.platform();               // the host fills in screen, messages, pictures

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "control/support/context.h"
#include "model/faults.h"
#include "platform/services.h"
#include "runtime/controller/modbus_variables.h"
#include "runtime/files/checked_files.h"
#include "runtime/files/disk_files.h"
#include "runtime/files/language_texts.h"
#include "runtime/files/panel_folder.h"
#include "runtime/files/panel_lock.h"
#include "runtime/reports/audit_log.h"
#include "runtime/reports/error_log.h"
#include "runtime/reports/panel_name.h"
#include "runtime/reports/system_journal.h"
#include "runtime/saving/control_files.h"
#include "runtime/saving/saver.h"
#include "runtime/variables/variable_store.h"
#include "session/application_variables.h"
#include "session/folder_services.h"

namespace orlenta::runtime {

class PanelObjects : public ObjectFactory {
 public:
  PanelObjects(std::shared_ptr<VariableAccess> variables, std::shared_ptr<PanelServices> panel,
               DiskFiles& disk, std::string logPath, ReceivedReports& received, Faults& faults)
      : variables_(std::move(variables)),
        panel_(std::move(panel)),
        disk_(disk),
        logPath_(std::move(logPath)),
        received_(received),
        faults_(faults) {}
  // Fault operation "CreateObject", argument the object's name.
  std::shared_ptr<VariableAccess> createVariableAccess() override;
  std::shared_ptr<PanelServices> createPanelServices() override;
  std::shared_ptr<ErrMessageServer> createErrMessageServer() override;

  // An application that embeds the screen gives it process variables and panel services of
  // its own (a permission, say) in place of the panel folder's; before the control starts.
  // nullptr keeps the folder's.
  void embed(std::shared_ptr<VariableAccess> variables, std::shared_ptr<PanelServices> panel);

  int serversCreated = 0;
  // Where reports go besides the log file; nullptr: nowhere.
  std::FILE* errorStream = stderr;
  // The system journal, which gets a copy of every report; nullptr: none.
  const SystemJournal* systemJournal = nullptr;

 private:
  std::shared_ptr<VariableAccess> variables_;
  std::shared_ptr<PanelServices> panel_;
  DiskFiles& disk_;
  std::string logPath_;
  ReceivedReports& received_;
  Faults& faults_;
};

// "Panel folder cannot be read: DIR: why" for a folder the user may not list or enter, so
// that it is named as the cause rather than the first file in it; nullopt when it can be read.
std::optional<std::string> unreadablePanelFolder(const std::string& folder);

class PanelRuntime : private ControlFiles::Collector, private Saver::Owner {
 public:
  // Locks the folder and loads its process-variable file, brings Program.ini and the audit
  // up to date from the saves its journal holds, and folds the journal into the file when it
  // has grown large. Throws a Failure when the folder is no folder, another panel runs on it,
  // or the variable file cannot be read.
  // Reports go to `errorStream` as well (nullptr: the log, the journal and the application's
  // copy only). `application`: an application's own process variables, the master of those
  // it holds, in place of a controller (a folder with a controller map then fails).
  explicit PanelRuntime(const std::string& folder, std::FILE* errorStream = stderr,
                        std::shared_ptr<ProcessVariables> application = nullptr);
  // As stopController(); then folds the journal into the variable file when it has grown
  // beyond it and everything is saved.
  ~PanelRuntime() override;
  PanelRuntime(const PanelRuntime&) = delete;
  PanelRuntime& operator=(const PanelRuntime&) = delete;

  // The services part of the Platform; the host sets screen, component, messages, pictures.
  Platform platform();

  // The host's context, or nullptr: a failed save is then reported through its error
  // reporter, under the name of the procedure that made the changes, and the operator is told
  // in its message boxes; without one it goes to standard error only.
  void attach(Context* ctx) { ctx_ = ctx; }

  // After every event: the event's changes become one save (the saver), handed to the
  // controller or the writer; nothing here waits on the disk or the network. Its outcome
  // comes back between events (pollController). False when a save came back failed during
  // this step.
  bool saveVariables() noexcept;
  // What the last save that came back did: committed, or not.
  bool lastSaveSucceeded() const { return saver_->lastSucceeded(); }
  // The step of the latest save (nullopt before the first), and whether one is under way.
  std::optional<SaveStep> saveStep() const { return saver_->lastStep(); }
  bool saving() const { return saver_->busy(); }
  // How many saves were collected so far: one more after an event that made one.
  uint64_t savesCollected() const { return saver_->collected(); }
  // Folds the variable journal into the variable file when it has grown beyond an eighth of
  // the file and nothing waits to be saved: for the host's idle moments, on the writer, so
  // that a start after an unclean stop has little to lay over the file. True when it handed
  // a fold over.
  bool foldIfDue() noexcept;
  // Folds now, whenever nothing waits to be saved: for the tools and the tests.
  bool foldNow() noexcept { return !saving_ && !stopped_ && saver_->fold(); }
  // The journal has grown enough for an idle moment's fold (as of the writer's last commit).
  bool idleFoldDue() const { return saver_->foldWanted(true); }

  // The threads of the controller and of the saves' writer, with the host's wake: `wake`
  // runs on those threads when they have news, and must only post a call of pollController to
  // the screen's thread. The session starts them; setControllerWake changes the wake (nullptr:
  // none, the host polls).
  void startController(std::function<void()> wake = {});
  void setControllerWake(std::function<void()> wake);
  // Between events, on the screen's thread: takes what the controller's thread and the
  // writer have, finishes the saves that came back (the reports, the operator's boxes). What
  // changed in the controller's image since the last call; nothing while an event runs.
  ModbusVariables::News pollController() noexcept;
  // Waits until the controller and the writer have done what they were handed (at most
  // `within`), then polls: for the scripts and the tests. False when it took longer.
  bool settle(std::chrono::milliseconds within) noexcept;
  // At the end: a controller save still under way gets TimeoutMs, then the writer writes
  // what is left; what failed goes to standard error and the log, never a box.
  void stopController() noexcept;
  bool controllerOffline() const { return controller && controller->offline(); }
  bool controllerReading() const { return controller && controller->reading(); }

  // How long a save may take to its outcome at most: the controller's four requests and a
  // scan, and a disk's write.
  std::chrono::milliseconds longestSave() const;

  // What the application's own code threw when told of a save (`what`: its text), reported
  // where the runtime's reports go; the save stands as it is.
  void reportHandlerFailure(const std::string& what) noexcept;

  // The operator that a save made without a screen names in its audit records (a service's
  // user), in place of the display configuration's variable; nullopt: that variable.
  void nameOperator(std::optional<std::string> name) { namedOperator_ = std::move(name); }

  // The texts of the language named by the language variable ("de" when none is set).
  std::string language() const;
  // The name the plant knows the panel by (runtime/reports/panel_name.h).
  std::string panelName() { return runtime::panelName(disk, folder.root()); }
  // From now on every report and audit record goes to the system journal too.
  void copyToSystemJournal() { systemJournal.enable(folder.root(), panelName()); }
  LanguageTexts languageTexts();

  // The full path of a relative panel file, without faults; nullopt when refused.
  std::optional<std::string> resolve(const std::string& name) const { return folder.resolve(name); }

  // Off until the host enables it (under systemd, or asked to).
  SystemJournal systemJournal;
  Faults faults;
  // Every file of the panel, no name leading out of the folder.
  DiskFiles disk;
  PanelFolder folder;
  // The folder's one writer, for as long as the runtime lives.
  PanelLock lock;
  CheckedFiles files{disk, faults};
  // What the control writes through: its write of Program.ini goes into the save under way.
  ControlFiles controlFiles;
  std::shared_ptr<VariableStore> variables;
  // With Parameter\Modbus.ini, the variables it maps live in the machine's controller.
  std::shared_ptr<ModbusVariables> controller;
  // An application's own process variables, in place of a controller.
  std::shared_ptr<ApplicationVariables> application;
  // The master the saves write first: the controller or the application's variables; nullptr
  // with neither.
  std::shared_ptr<Master> master;
  // What the control is given of the store: every change it makes goes to the audit file.
  std::shared_ptr<AuditedVariables> audited;
  std::shared_ptr<FolderServices> services;
  ReceivedReports received;
  PanelObjects objects;
  // Where the operator is told when no control context is attached; nullptr: nowhere.
  MessageBoxes* operatorMessages = nullptr;
  // For an embedding application, after a save: `saved` once a save with Program.ini's keys
  // is committed; `saveFailed` whenever the operator was told that a save failed, with why (a
  // copy of Program.ini that fails after the commit as well).
  std::function<void()> saved;
  std::function<void(const std::string& reason)> saveFailed;

 private:
  // ControlFiles::Collector.
  void iniWritten(const std::vector<IniSetting>& settings) override;
  void iniRefused(const std::string& why) override;
  // Saver::Owner.
  void reportFailure(const Failure& f, const std::string& procedure) noexcept override;
  void reportAuditFailure(const Failure& f) noexcept override;
  void tellOperator(const char* textKey) noexcept override;
  void announce(bool saved, const std::optional<std::string>& failure) noexcept override;
  void wake() noexcept override;

  AuditReporter reporter(std::string what);
  void foldVariables() noexcept;
  std::vector<SaveRecord> recoverCopies() noexcept;
  bool pollSaves() noexcept;
  void syncCopies() noexcept;
  void keepDamagedJournal() noexcept;
  void takeControllerNews(ModbusVariables::News news) noexcept;
  void tellController() noexcept;
  bool eventRunning() const { return ctx_ != nullptr && !ctx_->running.empty(); }
  // The name in the variable [Audit] Operator= of the display configuration names; nullopt
  // where none is named, empty where it holds no name.
  std::optional<std::string> loggedInOperator() noexcept;

  Context* ctx_ = nullptr;
  // The audit's hash chain where the last run left it, found by recoverCopies.
  ChainLink chainHead_;
  std::optional<std::string> namedOperator_;
  std::unique_ptr<Saver> saver_;
  bool saving_ = false;
  bool stopped_ = false;
  // The host's wake, called from the controller's and the writer's threads.
  std::mutex wakeMutex_;
  std::function<void()> wake_;
  // What the image brought that the host has not been given yet.
  ModbusVariables::News controllerNews_;
  // What the controller's saves have to tell the operator.
  bool tellOverwritten_ = false;
  bool tellNotSavedInController_ = false;
  std::string controllerFailure_;
  // The audit file's failure last reported: one report for each cause.
  std::optional<std::pair<int32_t, std::string>> auditReported_;
  AuditReporter auditReporter_;
};

}  // namespace orlenta::runtime
