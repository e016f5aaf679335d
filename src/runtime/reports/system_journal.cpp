/*
 * Sends reports and audit records to the systemd journal as entries of named fields. Both paths
 * start from entry(), which sets the fields they share, then add their own and send. The audit
 * path reads finished audit lines back through auditRecordOf, so the journal gets unescaped texts
 * along with the record's chain link. Nothing is sent before enable() has stored the folder and
 * the name, and neither path lets an exception reach its caller.
 */
#include "runtime/reports/system_journal.h"

#include <sys/stat.h>
#include <sys/uio.h>
#include <syslog.h>
#include <unistd.h>
// The entries name no source line of this file: the fields say where they come from.
#define SD_JOURNAL_SUPPRESS_LOCATION
#include <systemd/sd-journal.h>

#include <cstdlib>
#include <vector>

#include "base/variant.h"
#include "runtime/reports/audit_record.h"
#include "runtime/reports/error_log.h"

namespace orlenta::runtime {

namespace {

constexpr const char* kIdentifier = "orlenta-panel";

// The fields of one entry, "NAME=value" each; values may hold any byte, line ends too.
class Entry {
 public:
  Entry& add(const char* name, const std::string& value) {
    fields_.push_back(std::string(name) + "=" + value);
    return *this;
  }
  void send() const {
    std::vector<iovec> parts;
    parts.reserve(fields_.size());
    // The parts only point into the strings of fields_, which must stay unchanged until the call
    // below returns.
    for (const std::string& f : fields_) parts.push_back({const_cast<char*>(f.data()), f.size()});
    sd_journal_sendv(parts.data(), static_cast<int>(parts.size()));
  }

 private:
  std::vector<std::string> fields_;
};

Entry entry(int priority, const std::string& message, const std::string& folder,
            const std::string& name) {
  Entry e;
  e.add("MESSAGE", message)
      .add("PRIORITY", std::to_string(priority))
      .add("SYSLOG_IDENTIFIER", kIdentifier)
      .add("ORLENTA_PANEL", folder);
  // An empty name is left out altogether, so that readJournalAudit falls back to the folder in
  // ORLENTA_PANEL.
  if (!name.empty()) e.add("ORLENTA_PANEL_NAME", name);
  return e;
}

void sendAudit(const AuditRecord& r, const std::string& folder, const std::string& name) {
  const std::string head = "machine " + r.machine + ", level " + r.level +
                           (r.operatorName ? ", operator " + *r.operatorName : "") + ": " +
                           r.variable;
  Entry e =
      entry(LOG_NOTICE, r.password ? head + " changed" : head + ": " + r.old + " -> " + r.value,
            folder, name);
  e.add("ORLENTA_AUDIT_TIME", r.time)
      .add("ORLENTA_MACHINE", r.machine)
      .add("ORLENTA_LEVEL", r.level)
      .add("ORLENTA_VARIABLE", r.variable);
  if (r.operatorName) e.add("ORLENTA_OPERATOR", *r.operatorName);
  // readJournalAudit takes a missing ORLENTA_OLD to mean a password change, so a value record has
  // to send the field.
  if (!r.password) e.add("ORLENTA_OLD", r.old).add("ORLENTA_NEW", r.value);
  if (r.overwrote) e.add("ORLENTA_OVERWROTE", "1");
  if (r.link.number != 0)
    e.add("ORLENTA_AUDIT_RECORD", std::to_string(r.link.number))
        .add("ORLENTA_AUDIT_HASH", r.link.digest);
  e.send();
}

}  // namespace

bool SystemJournal::underSystemd() {
  return std::getenv("INVOCATION_ID") != nullptr || std::getenv("JOURNAL_STREAM") != nullptr;
}

bool SystemJournal::standardErrorIsJournal() {
  const char* stream = std::getenv("JOURNAL_STREAM");
  struct stat s {};
  if (stream == nullptr || ::fstat(STDERR_FILENO, &s) != 0) return false;
  // JOURNAL_STREAM holds a device and an inode number, such as "8:1234". Comparing them with
  // standard error's own tells whether it still leads to the journal or has been redirected since
  // the start.
  return std::to_string(s.st_dev) + ":" + std::to_string(s.st_ino) == stream;
}

void SystemJournal::enable(std::string panelFolder, std::string panelName) {
  folder_ = std::move(panelFolder);
  name_ = std::move(panelName);
  enabled_ = true;
}

std::string reportProcedure(const std::string& text) {
  // The last marker counts: "a###b###Save" gives "Save", and a text without one gives an empty
  // procedure.
  const size_t marker = text.rfind("###");
  return marker == std::string::npos ? std::string() : text.substr(marker + 3);
}

void SystemJournal::report(const ReportRecord& r) const noexcept {
  if (!enabled_) return;
  try {
    const std::string procedure = reportProcedure(r.text);
    const std::string number = invariantNumber(r.number);
    entry(LOG_ERR, procedure + ": " + r.description + " (" + number + ", " + r.source + ")",
          folder_, name_)
        .add("ORLENTA_NUMBER", number)
        .add("ORLENTA_PROCEDURE", procedure)
        .add("ORLENTA_SOURCE", r.source)
        .add("ORLENTA_DESCRIPTION", r.description)
        .add("ORLENTA_REPORT", r.text)
        .send();
  } catch (...) {
    // Out of memory while copying a report: the log file has it.
  }
}

void SystemJournal::audit(std::string_view lines) const noexcept {
  if (!enabled_) return;
  try {
    for (size_t at = 0; at < lines.size();) {
      size_t end = lines.find('\n', at);
      // A last line without a line end is still read; the step past it then ends the loop. A line
      // that auditRecordOf cannot read is passed over and the rest still go out.
      if (end == std::string_view::npos) end = lines.size();
      if (const auto record = auditRecordOf(lines.substr(at, end - at)))
        sendAudit(*record, folder_, name_);
      at = end + 1;
    }
  } catch (...) {
    // As above: the audit file has it.
  }
}

}  // namespace orlenta::runtime
