#pragma once
// The change audit: who changed which process variable, and when. Every SetValue that changes
// a variable's value becomes one record of the audit file in the panel folder; the changes of
// one save share one time stamp, the machine and the operator's password level. A password
// variable records only that it changed, never a value, not even hashed.
//
// The file is only ever appended to, one line a record, tab-separated and UTF-8:
//
//   TIME  MACHINE  LEVEL  VARIABLE  OLD  NEW      a value: "Boolean True", "-" when it was new
//   TIME  MACHINE  LEVEL  VARIABLE  changed       a password
//
// A change that overwrote one made elsewhere (in the controller, by another panel or the
// controller itself) ends in one more field, "overwrote a change made elsewhere"; its old
// value is the one it overwrote. Where the display configuration names the variable that
// holds the logged-in operator ([Audit] Operator=VARIABLE), every record ends in
// "operator=NAME"; records without it (older ones) read as before.
//
// A change is recorded only once its save has put it into both files, Variables.txt and
// Program.ini; a save that failed records nothing and its changes wait for the next one that
// succeeds. So that a crash between the files and the audit loses no record, the records of a
// save ride in the process-variable journal with its values (journalPart), and the next start
// appends those the audit file lacks (resume). A file that cannot be written is reported on
// standard error and in the error log, once for each cause until the cause changes or a write
// succeeds; it never keeps the settings themselves from being saved.

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/failure.h"
#include "base/variant.h"
#include "platform/services.h"
#include "runtime/files/disk_files.h"
#include "runtime/reports/audit_record.h"

namespace orlenta::runtime {

inline constexpr const char* kAuditFile = "Log\\Audit.log";

// The variable [Audit] Operator= of the display configuration names; never a password.
std::optional<std::string> operatorVariableOf(std::string_view displayConfig);

class SystemJournal;

// A group of audit lines kept in the process-variable journal until the audit file holds it.
struct KeptAudit {
  std::string lines;  // as the audit file gets them
  // The mark of the contents the control's own file (Program.ini) gets from the write that
  // puts the group there as well; "": the group needs no such write.
  std::string awaits;
  bool operator==(const KeptAudit&) const = default;
};
// Their text in the journal: "=ready" or "=awaits MARK", each on a line before its lines.
std::string keptAuditText(const std::vector<KeptAudit>& groups);
// Throws Failure 13 when the text is none of keptAuditText's.
std::vector<KeptAudit> parseKeptAudit(std::string_view text);

// Where the audit grows: once a file is this large the next save starts a new one, and the
// old one is kept, numbered ("Audit.000001.log" and on, oldest first). None is ever dropped.
inline constexpr Rotation kAuditRotation{10 * 1024 * 1024, 0};

// Told every failure to write the audit: by default standard error and the error log.
using AuditReporter = std::function<void(const Failure&)>;
// `sink`, when given, gets a copy of each such report for the system journal; `what` goes into
// the log line as the reported procedure.
AuditReporter reportToErrorLog(DiskFiles& disk, std::string errorLogPath,
                               const SystemJournal* sink = nullptr,
                               std::string what = "audit not written");

// The process-variable access the control is given: every call goes on to the store; a
// change is kept until a save has written it. Changes of one variable made before that are
// one change, so that what waits stays bounded while the disk is full.
class AuditedVariables : public VariableAccess {
 public:
  // `current` reads a variable as it stands, without the store's own operations, so that
  // the audit neither adds calls nor trips a fault armed for GetValue.
  using Current = std::function<std::optional<Variant>(const std::string& name)>;
  AuditedVariables(std::shared_ptr<VariableAccess> inner, Current current, DiskFiles& disk,
                   std::string auditPath, AuditReporter report);

  void SetValue(const std::string& name, const Variant& value) override;
  Variant GetValue(const std::string& name) override { return inner_->GetValue(name); }

  // `saved`: the save put the changes into both files. Then the changes since the last such
  // save go to the audit file as one group; otherwise they wait. Never throws; false when
  // they could not be written: they were reported (unless the last failure had the same
  // cause) and are tried again, with their own time stamp, at the next save.
  bool endSave(bool saved = true) noexcept;
  // Before endSave, for a store that saves by itself (the controller): a change it did not
  // take is no change; one that overwrote a value changed elsewhere records that value.
  void drop(const std::string& variable);
  void markOverwritten(const std::string& variable, const Variant& held);
  size_t pending() const { return pending_.size(); }

  // For a save that carries its own audit (the panel's save): the changes made since the last
  // call, which are then no longer pending; and a group of them, stamped now with the machine,
  // the level and the operator as they stand.
  std::vector<AuditChange> takeChanges();
  AuditGroup groupOf(std::vector<AuditChange> changes);

  // The groups the journal must hold with the save being made: those not yet appended, and
  // the changes pending as one group, which keeps the time stamp it gets here for as long as
  // they stay as they are. `awaits`: the mark of the contents the control's file is to get,
  // when the save is the master's part of a write of that file (or one that failed).
  std::string journalPart(const std::string& awaits);
  // At start, with the groups the journal held and the mark of the control file's contents:
  // appends those that the audit file lacks and whose save was complete; one whose control
  // file never got its write waits for the next write of it. Never throws. Returns how many
  // it appended.
  size_t resume(std::string_view kept, const std::string& controlFileMark) noexcept;
  // The control's file has been written: the groups that waited for it go to the audit file.
  void controlFileWritten() { carriedDue_ = true; }
  // Each group of changes also goes to this journal, once, when its save has written both files.
  void copyTo(const SystemJournal* sink) { sink_ = sink; }

  // The name of the operator logged in, asked when a save's changes become a group.
  std::function<std::optional<std::string>()> operatorName;
  // Names the procedure making each change, e.g. [&] { return ctx.currentProcedure(); }.
  std::function<std::string()> procedure;
  // The procedure that made the latest change since the last call; empty: none did.
  std::string takeProcedure() { return std::exchange(procedure_, {}); }
  size_t unwritten() const { return unwritten_.size(); }

  // How many unwritten groups are kept while the disk stays full.
  static constexpr size_t kKeptGroups = 1000;
  Rotation rotation = kAuditRotation;

 private:
  void tell(const Failure& f) noexcept;

  std::shared_ptr<VariableAccess> inner_;
  Current current_;
  DiskFiles& disk_;
  std::string path_;
  AuditReporter report_;
  void freeze(const std::string& awaits);
  void releaseCarried();

  std::vector<AuditChange> pending_;
  // Bumped at every change of pending_: a frozen group of an older one is out of date.
  size_t version_ = 0;
  std::optional<AuditGroup> frozen_;
  size_t frozenVersion_ = 0;
  std::string frozenAwaits_;
  std::vector<KeptAudit> unwritten_;
  // From the journal of the last run: waiting for the control's file to be written.
  std::vector<KeptAudit> carried_;
  bool carriedDue_ = false;
  std::string procedure_;
  bool failedBefore_ = false;
  std::optional<std::pair<int32_t, std::string>> reported_;  // the cause last reported
  const SystemJournal* sink_ = nullptr;
};

}  // namespace orlenta::runtime
