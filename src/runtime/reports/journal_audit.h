#pragma once
// The audit of many panels as a collector holds it: the journal files that
// systemd-journal-remote writes (or any journal folder), read through libsystemd. Each audit
// entry a panel sent (runtime/reports/system_journal.h) becomes one record again, with the
// panel's name and the host it came from.

#include <functional>
#include <optional>
#include <string>

#include "runtime/reports/audit_reader.h"

namespace orlenta::runtime {

// Calls `take` with each audit record of the journal files in `folder`, oldest first. Returns
// why the folder cannot be read, or nullopt.
std::optional<std::string> readJournalAudit(const std::string& folder,
                                            const std::function<void(const AuditEntry&)>& take);

}  // namespace orlenta::runtime
