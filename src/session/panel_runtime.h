#pragma once
// Everything of the runtime that one panel folder needs, without any toolkit: the files, the
// process-variable store, the panel services, the error-message server and the fault hooks.
// A host adds its screen, its message boxes and its pictures and runs the control on it.
//
//   runtime::PanelRuntime rt("/srv/panel");   // throws when the variable file is unusable
//   Platform p = rt.platform();               // the host fills in screen, messages, pictures

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "control/support/context.h"
#include "model/faults.h"
#include "platform/services.h"
#include "runtime/controller/modbus_variables.h"
#include "runtime/files/checked_files.h"
#include "runtime/files/disk_files.h"
#include "runtime/files/language_texts.h"
#include "runtime/files/masters_first_files.h"
#include "runtime/files/panel_folder.h"
#include "runtime/files/panel_lock.h"
#include "runtime/reports/audit_log.h"
#include "runtime/reports/error_log.h"
#include "runtime/reports/not_saved_text.h"
#include "runtime/reports/system_journal.h"
#include "runtime/variables/variable_store.h"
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

class PanelRuntime {
 public:
  // Locks the folder and loads its process-variable file, and folds its journal into it when
  // the journal has grown large. Throws a Failure when the folder is no folder, another panel
  // runs on it, or the variable file cannot be read.
  explicit PanelRuntime(const std::string& folder);
  // Folds the journal into the variable file when everything is saved, so that a panel
  // builder finds every value in the variable file after the panel ends.
  ~PanelRuntime();
  PanelRuntime(const PanelRuntime&) = delete;
  PanelRuntime& operator=(const PanelRuntime&) = delete;

  // The services part of the Platform; the host sets screen, component, messages, pictures.
  Platform platform();

  // The host's context, or nullptr: a failed save is then reported through its error
  // reporter, under the name of the procedure that made the changes, and the operator is told
  // in its message boxes; without one it goes to standard error only.
  void attach(Context* ctx) { ctx_ = ctx; }

  // After every event: saves the process variables when they changed (OK has saved them
  // already, the file and the controller, before Program.ini), and then audits the changes
  // once both files hold them (never while a procedure still runs). A failure is reported and the
  // next save tries again; a failed write of the control's own (Program.ini) in the event is told
  // to the operator as well. Returns false when it could not save the variables.
  bool saveVariables() noexcept;
  // What the last save returned: after a poll that finished a save, its outcome.
  bool lastSaveSucceeded() const { return lastSaveSucceeded_; }
  // Folds the variable journal into the variable file when it has grown beyond an eighth of
  // the file and nothing waits to be saved: for the host's idle moments, off the operator's
  // path, so that a start after an unclean stop has little to lay over the file. True when it
  // folded (or tried to: a failure is reported and the journal stays).
  bool foldIfDue() noexcept;

  // The controller's thread, with the host's wake: `wake` runs on that thread when it has
  // news, and must only post a call of pollController to the screen's thread. The session
  // starts it; setControllerWake changes the wake (nullptr: none, the host polls).
  void startController(std::function<void()> wake = {});
  void setControllerWake(std::function<void()> wake);
  // Between events, on the screen's thread: takes what the controller's thread has, and
  // finishes the saves it confirmed or failed (Program.ini, the audit, the operator's boxes).
  // What changed in the image since the last call; nothing while an event runs.
  ModbusVariables::News pollController() noexcept;
  // At the end: a save still under way gets TimeoutMs, then it is finished or reported.
  void stopController() noexcept;
  bool controllerOffline() const { return controller && controller->offline(); }
  bool controllerReading() const { return controller && controller->reading(); }

  // The texts of the language named by the language variable ("de" when none is set).
  std::string language() const;
  LanguageTexts languageTexts();

  // The full path of a relative panel file, without faults; nullopt when refused.
  std::optional<std::string> resolve(const std::string& name) const { return folder.resolve(name); }

  // Off until the host enables it (under systemd, or asked to).
  SystemJournal systemJournal;
  Faults faults;
  // Every file of the panel, no name leading out of the folder.
  DiskFiles disk;
  // The folder's one writer, for as long as the runtime lives.
  PanelLock lock;
  CheckedFiles files{disk, faults};
  // What the control writes through (Program.ini): the variables are saved first, and a
  // failed write is remembered.
  MastersFirstFiles controlFiles{files};
  PanelFolder folder;
  std::shared_ptr<VariableStore> variables;
  // With Parameter\Modbus.ini, the variables it maps live in the machine's controller.
  std::shared_ptr<ModbusVariables> controller;
  // What the control is given of the store: every change it makes goes to the audit file.
  std::shared_ptr<AuditedVariables> audited;
  std::shared_ptr<FolderServices> services;
  ReceivedReports received;
  PanelObjects objects;
  // Where the operator is told when no control context is attached; nullptr: nowhere.
  MessageBoxes* operatorMessages = nullptr;
  // For an embedding application, after a save: `saved` once both the variable file and
  // Program.ini hold the changes of a write of Program.ini; `saveFailed` whenever the operator
  // was told that a save failed, with why.
  std::function<void()> saved;
  std::function<void(const std::string& reason)> saveFailed;

 private:
  void handOverToController() noexcept;
  void takeControllerNews(ModbusVariables::News news) noexcept;
  void finishAwaitedWrite() noexcept;
  void saveMastersAhead(const std::string& contents);
  bool controllerBusy() const { return controller && controller->busy(); }
  void tellController() noexcept;
  void announce(bool confirmed, const std::optional<std::string>& failure) noexcept;
  // The name in the variable [Audit] Operator= of the display configuration names; nullopt
  // where none is named, empty where it holds no name.
  std::optional<std::string> loggedInOperator() noexcept;
  void tellOperator(const char* textKey, const char* fallback) noexcept;
  void notSaved(const Failure& failure, const std::string& procedure) noexcept;

  Context* ctx_ = nullptr;
  // While the master saves ahead of a write of the control's file: the mark of what that
  // write gives the file, kept while the write has failed.
  bool writing_ = false;
  std::string awaitedMark_;
  bool wroteControlFile_ = false;
  bool saving_ = false;
  bool failedBefore_ = false;
  bool reportedByControl_ = false;
  // The controller did not confirm a save since the last step's end.
  bool controllerFailed_ = false;
  // A write of the control's file that waits for the controller to confirm the save before it.
  std::optional<std::pair<std::string, std::string>> awaitedWrite_;
  // What the image brought that the host has not been given yet.
  ModbusVariables::News controllerNews_;
  bool controllerStopped_ = false;
  bool lastSaveSucceeded_ = true;
  // What the controller's saves of this event have to tell the operator.
  bool tellOverwritten_ = false;
  bool tellNotSavedInController_ = false;
  std::string controllerFailure_;
};

}  // namespace orlenta::runtime
