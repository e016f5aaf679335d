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
// A change is recorded once its save is committed: the save carries its changes' records
// in its journal record, and the audit file is a copy of them (runtime/saving). Journals of
// older panels kept groups of records awaiting a write of Program.ini; a start appends those
// whose save was complete (resume). A file that cannot be written is reported on standard
// error and in the error log, once for each cause; it never keeps the settings themselves
// from being saved.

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
inline constexpr const char* kAuditSection = "Audit";
inline constexpr const char* kAuditOperatorKey = "Operator";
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

// Told every failure to write the audit.
using AuditReporter = std::function<void(const Failure&)>;

// The process-variable access the control is given: every call goes on to the store, and
// every change of a value is kept until a save takes it. Changes of one variable made before
// that are one change, from its first value to its last.
class AuditedVariables : public VariableAccess {
 public:
  // `current` reads a variable as it stands, without the store's own operations, so that
  // the audit neither adds calls nor trips a fault armed for GetValue.
  using Current = std::function<std::optional<Variant>(const std::string& name)>;
  AuditedVariables(std::shared_ptr<VariableAccess> inner, Current current, DiskFiles& disk,
                   std::string auditPath, AuditReporter report);

  void SetValue(const std::string& name, const Variant& value) override;
  Variant GetValue(const std::string& name) override { return inner_->GetValue(name); }

  // While one lives, the changes made are the application's, not an operator's (the control's
  // start-up publishing its name in "Ch-1.intern<.ocxname>"): they reach the store and are
  // saved, and the audit records none of them, as none of the options the host sets.
  class ApplicationsOwn {
   public:
    explicit ApplicationsOwn(AuditedVariables& audit) : audit_(audit) { ++audit_.applications_; }
    ~ApplicationsOwn() { --audit_.applications_; }
    ApplicationsOwn(const ApplicationsOwn&) = delete;
    ApplicationsOwn& operator=(const ApplicationsOwn&) = delete;

   private:
    AuditedVariables& audit_;
  };

  // The changes made since the last call, which are then no longer kept; and a group of
  // them, stamped now with the machine, the level and the operator as they stand.
  std::vector<AuditChange> takeChanges();
  AuditGroup groupOf(std::vector<AuditChange> changes);

  // At start, with the groups an older panel's journal held and the mark of Program.ini's
  // contents: appends those that the audit file lacks and whose save was complete (ready, or
  // awaiting the contents Program.ini holds); the others never finished. Never throws.
  // Returns how many it appended.
  size_t resume(std::string_view kept, const std::string& controlFileMark) noexcept;

  // The name of the operator logged in, asked when a save's changes become a group.
  std::function<std::optional<std::string>()> operatorName;
  // Names the procedure making each change, e.g. [&] { return ctx.currentProcedure(); }.
  std::function<std::string()> procedure;
  // The procedure that made the latest change since the last call; empty: none did.
  std::string takeProcedure() { return std::exchange(procedure_, {}); }

 private:
  void tell(const Failure& f) noexcept;

  std::shared_ptr<VariableAccess> inner_;
  Current current_;
  DiskFiles& disk_;
  std::string path_;
  AuditReporter report_;
  std::vector<AuditChange> pending_;
  std::string procedure_;
  int applications_ = 0;
};

}  // namespace orlenta::runtime
