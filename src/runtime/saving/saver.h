#pragma once
// Carries each save of the panel from the end of the event that made its changes to its
// outcome. After every event it collects what changed (the store's variables, the audit's
// changes, the keys the control's write of Program.ini sets) into one Save; a save with
// controller values waits for the controller's outcome; then the save's one journal record
// is handed to the writer, whose commit makes it stand, and the copies follow. Outcomes come
// back between events (poll), where failures are reported and told to the operator. Saves are
// committed in the order their events ended.
//
//   saver.afterEvent();   // the step after every event: collect, hand over
//   saver.poll();         // between events: outcomes of the controller and the writer

#include <chrono>
#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/faults.h"
#include "runtime/controller/master.h"
#include "runtime/files/disk_files.h"
#include "runtime/reports/audit_log.h"
#include "runtime/saving/control_files.h"
#include "runtime/saving/save.h"
#include "runtime/saving/save_writer.h"
#include "runtime/variables/variable_store.h"

namespace orlenta::runtime {

class Saver : public ControlFiles::Collector, public SaveWriter::Listener {
 public:
  // What the saves tell their owner, on the screen's thread (wake: on the writer's).
  class Owner {
   public:
    virtual ~Owner() = default;
    // A failure of a save, reported under the procedure that made its changes.
    virtual void reportFailure(const Failure& f, const std::string& procedure) noexcept = 0;
    // A failure of the audit file's copy, once for each cause.
    virtual void reportAuditFailure(const Failure& f) noexcept = 0;
    // A message box with the language text of `textKey` (base/text_keys.h).
    virtual void tellOperator(const char* textKey) noexcept = 0;
    // For the application: a save committed with its Program.ini keys (then, should its copy
    // fail, that failure as well), or a failure told.
    virtual void announce(bool saved, const std::optional<std::string>& failure) noexcept = 0;
    // An outcome waits: post a poll to the screen's thread.
    virtual void wake() noexcept = 0;
  };

  struct Paths {
    std::string programIni;
    std::string auditFile;
  };

  // `master`: the controller or the application's variables; nullptr without either.
  Saver(VariableStore& store, AuditedVariables& audit, Master* master, DiskFiles& disk,
        Faults& faults, Paths paths, const SystemJournal* sink, Owner& owner);
  Saver(const Saver&) = delete;
  Saver& operator=(const Saver&) = delete;

  // The writer's thread; until then (and after stop) nothing is written.
  void start();
  // Intents of the last run that the journal holds without their outcome: each is decided
  // once the controller's image holds its values (those it holds as written are completed,
  // the others dropped and reported), and waits while the controller cannot be read.
  void undecided(std::vector<SaveRecord> intents);
  // Before start(): the last link of the audit's hash chain that the copies or the journal hold.
  void continueChain(ChainLink head) { writer_.continueChain(std::move(head)); }
  // The step after every event: the event's changes become a save, which goes to the
  // controller or the writer. False when the last save that came back failed.
  bool afterEvent() noexcept;
  // A save of the controller that came back with its news.
  void controllerSaved(ControllerSave save);
  // Between events: takes the writer's outcomes, commits what the controller confirmed, and
  // tells what failed. `tell`: the operator may be shown boxes now.
  void poll(bool tell = true) noexcept;
  // Waits until the writer has written everything handed to it (at most until `deadline`),
  // then polls. False when it took longer.
  bool settle(std::chrono::steady_clock::time_point deadline) noexcept;
  // The last step of the panel: hands over what is left, lets the writer finish, and
  // reports what failed without boxes.
  void stop() noexcept;
  // Folds the journal into the variable file on the writer when it has grown and nothing
  // waits. `idle`: at an idle moment (an eighth of the variable file), else at the end.
  bool foldIfDue(bool idle) noexcept;
  // The same whenever nothing waits, due or not: for the tools and the tests.
  bool fold() noexcept;
  bool foldWanted(bool idle) const { return writer_.foldWanted(idle); }

  // A save has yet to be committed or to fail.
  bool busy() const;
  bool lastSucceeded() const { return lastSucceeded_; }
  // How many saves came back failed so far.
  uint64_t failures() const { return failures_; }
  // The step of the latest save, nullopt before the first.
  std::optional<SaveStep> lastStep() const { return lastStep_; }
  // How many saves were collected so far: a host tells by it whether an event made one.
  uint64_t collected() const { return nextNumber_ - 1; }

  // ControlFiles::Collector: the control's write of Program.ini, inside the event.
  void iniWritten(const std::vector<IniSetting>& settings) override;
  void iniRefused(const std::string& why) override;
  // SaveWriter::Listener.
  void saveWritten() noexcept override { owner_.wake(); }

 private:
  bool foldWhenQuiet(bool due) noexcept;
  Save collect();
  void submitIntent(Save& save);
  void hand(Save& save, WriteJob job, SaveStep step);
  void decideIntents();
  void advance();
  void confirm(Save& save);
  void submit(Save& save, bool fold = false);
  bool absorbLater(Save& save);
  void finish(const WriteOutcome& out, bool tell);
  bool finishCommit(Save& save, const WriteOutcome& out, bool tell);
  void finishCopies(Save& save, const WriteOutcome& out, bool tell);
  void failed(Save& save, const Failure& f, bool tell);
  Save* find(uint64_t number);
  void note(Save& save, SaveStep step);

  VariableStore& store_;
  AuditedVariables& audit_;
  Master* controller_;
  Faults& faults_;
  Paths paths_;
  Owner& owner_;
  SaveWriter writer_;

  // What the event under way gave of Program.ini.
  std::vector<IniSetting> eventSettings_;
  std::optional<std::string> eventIniRefused_;
  // Saves not yet committed, in the order of their events.
  // A list: a save that joins an earlier one leaves it without moving the others.
  std::list<Save> saves_;
  // The jobs with the writer, by save, until their outcome comes back.
  std::map<uint64_t, WriteJob> writing_;
  // A save that failed: its changes go again with the next one.
  std::optional<Save> retry_;
  uint64_t nextNumber_ = 1;
  // Tells this run's intents from those of earlier runs in the journal.
  std::string runKey_;
  std::vector<SaveRecord> undecided_;
  bool failedBefore_ = false;
  bool lastSucceeded_ = true;
  uint64_t failures_ = 0;
  std::optional<SaveStep> lastStep_;
  bool polling_ = false;
  bool started_ = false;
};

}  // namespace orlenta::runtime
