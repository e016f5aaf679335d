#pragma once
// Copies of the error reports and the change-audit records for the system journal, where a
// plant collects the logs of its panels. The files in the panel folder stay as they are; the
// journal gets each record once more, as structured fields with a priority. A password's value
// never reaches it: audit records of passwords carry none, and reports carry none either.
//
//   runtime::SystemJournal sink;
//   if (runtime::SystemJournal::underSystemd()) sink.enable("/srv/panel/machine7", "Presse 7");

#include <string>
#include <string_view>

namespace orlenta::runtime {

struct ReportRecord;

class SystemJournal {
 public:
  // True when the process runs as a systemd service: the service manager sets
  // INVOCATION_ID, and JOURNAL_STREAM when standard error goes to the journal.
  static bool underSystemd();
  // True when standard error itself goes to the journal (JOURNAL_STREAM names it): then a
  // report written there as well would stand in the journal twice.
  static bool standardErrorIsJournal();

  // From now on every record goes to the journal as well, with the panel folder and the
  // panel's name (panelName(), in runtime/reports/panel_name.h) as fields.
  void enable(std::string panelFolder, std::string panelName);
  bool enabled() const { return enabled_; }

  // An error report: priority err, fields ORLENTA_NUMBER, ORLENTA_PROCEDURE, ORLENTA_SOURCE.
  // Never throws; a journal that cannot be reached loses the copy, the log file has it.
  void report(const ReportRecord& record) const noexcept;
  // One entry per line of the audit file (its records as committed, each with its link in the
  // hash chain): priority notice, fields ORLENTA_AUDIT_TIME, ORLENTA_VARIABLE, ORLENTA_MACHINE,
  // ORLENTA_LEVEL, ORLENTA_AUDIT_RECORD and ORLENTA_AUDIT_HASH (the chain's head after it),
  // ORLENTA_OPERATOR where the record names one, ORLENTA_OVERWROTE where it overwrote a change
  // made elsewhere, and ORLENTA_OLD, ORLENTA_NEW unless it is a password.
  void audit(std::string_view lines) const noexcept;

 private:
  bool enabled_ = false;
  std::string folder_;
  std::string name_;
};

// The procedure named at the end of a report text ("###U:### ###B:false### ###F:0###WerteLesen").
std::string reportProcedure(const std::string& reportText);

}  // namespace orlenta::runtime
