/*
 * Copies error reports and audit groups into the systemd journal as entries of NAME=value fields.
 * Both kinds start from one helper that fills in the message, priority, identifier and panel
 * folder, then add their own fields and send each entry in a single call. Until enable has stored
 * the folder and set the flag, report and audit return at once. Neither lets an exception reach
 * its caller.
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

#include "base/cp1252.h"
#include "base/variant.h"
#include "runtime/reports/audit_log.h"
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
    // The parts only point into the strings of fields_, so no field may be added between here and
    // the send. The cast is there because iovec takes a non-const pointer.
    for (const std::string& f : fields_) parts.push_back({const_cast<char*>(f.data()), f.size()});
    sd_journal_sendv(parts.data(), static_cast<int>(parts.size()));
  }

 private:
  std::vector<std::string> fields_;
};

Entry entry(int priority, const std::string& message, const std::string& folder) {
  Entry e;
  e.add("MESSAGE", message)
      .add("PRIORITY", std::to_string(priority))
      .add("SYSLOG_IDENTIFIER", kIdentifier)
      .add("ORLENTA_PANEL", folder);
  return e;
}

// Gives "-" only for a variable that did not exist; one that existed and held Null still shows its
// type.
std::string shown(const std::optional<Variant>& value) {
  return value ? typedValueText(*value) : "-";
}

}  // namespace

bool SystemJournal::underSystemd() {
  return std::getenv("INVOCATION_ID") != nullptr || std::getenv("JOURNAL_STREAM") != nullptr;
}

bool SystemJournal::standardErrorIsJournal() {
  const char* stream = std::getenv("JOURNAL_STREAM");
  struct stat s {};
  if (stream == nullptr || ::fstat(STDERR_FILENO, &s) != 0) return false;
  // JOURNAL_STREAM holds device and inode in decimal, so device 8 and inode 4711 must read
  // "8:4711". Standard error redirected after the start has other numbers, even though the
  // variable is still inherited.
  return std::to_string(s.st_dev) + ":" + std::to_string(s.st_ino) == stream;
}

void SystemJournal::enable(std::string panelFolder) {
  folder_ = std::move(panelFolder);
  enabled_ = true;
}

std::string reportProcedure(const std::string& text) {
  // The last marker counts, since the text holds several: "###F:0###WerteLesen" gives
  // "WerteLesen". Without a marker the result is empty.
  const size_t marker = text.rfind("###");
  return marker == std::string::npos ? std::string() : text.substr(marker + 3);
}

void SystemJournal::report(const ReportRecord& r) const noexcept {
  if (!enabled_) return;
  try {
    const std::string procedure = reportProcedure(r.text);
    const std::string number = invariantNumber(r.number);
    entry(LOG_ERR, procedure + ": " + r.description + " (" + number + ", " + r.source + ")",
          folder_)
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

void SystemJournal::audit(const AuditGroup& g) const noexcept {
  if (!enabled_) return;
  try {
    for (const AuditChange& c : g.changes) {
      // Only the variable's name needs converting here; the operator's name is already UTF-8 in
      // the group.
      const std::string variable = cp1252ToUtf8(c.variable);
      const std::string head = "machine " + g.machine + ", level " + g.level +
                               (g.operatorName ? ", operator " + *g.operatorName : "") + ": " +
                               variable;
      Entry e = entry(LOG_NOTICE,
                      c.password ? head + " changed"
                                 : head + ": " + shown(c.before) + " -> " + typedValueText(c.after),
                      folder_);
      e.add("ORLENTA_AUDIT_TIME", g.time)
          .add("ORLENTA_MACHINE", g.machine)
          .add("ORLENTA_LEVEL", g.level)
          .add("ORLENTA_VARIABLE", variable);
      if (g.operatorName) e.add("ORLENTA_OPERATOR", *g.operatorName);
      // The password test is needed twice, here for the fields and above for the message, as
      // either one alone would let the value through.
      if (!c.password)
        e.add("ORLENTA_OLD", shown(c.before)).add("ORLENTA_NEW", typedValueText(c.after));
      e.send();
    }
  } catch (...) {
    // As above: the audit file has it.
  }
}

}  // namespace orlenta::runtime
