/*
 * Rebuilds audit records from journal entries, field by field, and hands them to the caller one at
 * a time. The fields are those that sendAudit in system_journal.cpp writes, so a field renamed
 * there must be renamed here. A missing field becomes an empty text or an unset option and does
 * not stop the reading.
 */
#include "runtime/reports/journal_audit.h"

#include <systemd/sd-journal.h>

#include <cstring>
#include <memory>

namespace orlenta::runtime {

namespace {

struct JournalCloser {
  void operator()(sd_journal* j) const { sd_journal_close(j); }
};

std::optional<std::string> field(sd_journal* j, const char* name) {
  const void* data = nullptr;
  size_t size = 0;
  if (sd_journal_get_data(j, name, &data, &size) < 0) return std::nullopt;
  // The data comes back as "NAME=value" with a length and no closing zero, so the value is cut out
  // by size.
  const size_t prefix = std::strlen(name) + 1;  // "NAME="
  if (size < prefix) return std::nullopt;
  return std::string(static_cast<const char*>(data) + prefix, size - prefix);
}

AuditEntry entryOf(sd_journal* j) {
  AuditEntry e;
  AuditRecord& r = e.record;
  r.time = field(j, "ORLENTA_AUDIT_TIME").value_or("");
  r.machine = field(j, "ORLENTA_MACHINE").value_or("");
  r.level = field(j, "ORLENTA_LEVEL").value_or("");
  r.variable = field(j, "ORLENTA_VARIABLE").value_or("");
  r.operatorName = field(j, "ORLENTA_OPERATOR");
  const std::optional<std::string> old = field(j, "ORLENTA_OLD");
  // Password changes are sent without ORLENTA_OLD; a new variable has "-" there and so still
  // counts as a value.
  r.password = !old;
  r.old = old.value_or("");
  r.value = field(j, "ORLENTA_NEW").value_or("");
  r.overwrote = field(j, "ORLENTA_OVERWROTE").has_value();
  if (const auto number = field(j, "ORLENTA_AUDIT_RECORD")) {
    try {
      r.link = {std::stoull(*number), field(j, "ORLENTA_AUDIT_HASH").value_or("")};
    } catch (const std::exception&) {
    }
  }
  e.panel = field(j, "ORLENTA_PANEL_NAME").value_or(field(j, "ORLENTA_PANEL").value_or(""));
  e.host = field(j, "_HOSTNAME").value_or("");
  return e;
}

}  // namespace

std::optional<std::string> readJournalAudit(const std::string& folder,
                                            const std::function<void(const AuditEntry&)>& take) {
  sd_journal* opened = nullptr;
  if (const int r = sd_journal_open_directory(&opened, folder.c_str(), 0); r < 0)
    return folder + ": " + std::strerror(-r);
  const std::unique_ptr<sd_journal, JournalCloser> j(opened);
  // The panel's audit entries: the ones with a variable.
  sd_journal_add_match(j.get(), "SYSLOG_IDENTIFIER=orlenta-panel", 0);
  // Zero lifts the library's size limit on field data, which could otherwise cut long values
  // short.
  sd_journal_set_data_threshold(j.get(), 0);
  int r = 0;
  while ((r = sd_journal_next(j.get())) > 0)
    if (field(j.get(), "ORLENTA_VARIABLE")) take(entryOf(j.get()));
  if (r < 0) return folder + ": " + std::strerror(-r);
  return std::nullopt;
}

}  // namespace orlenta::runtime
