#pragma once
// The machine-readable forms of --check and --audit: JSON, one object a line (so that a
// reader takes each as it comes, and the output of any size streams), and CSV for the audit.

#include <string>

#include "check/finding.h"
#include "runtime/reports/audit_reader.h"

namespace orlenta::app {

// {"time": ..., "panel": ..., "host": ..., "machine": ..., "level": ..., "operator": ...,
//  "variable": ..., "setting": ..., "password": ..., "old": ..., "new": ..., "overwrote": ...,
//  "record": ..., "hash": ...}: null where a record has none (a password's values, a variable
// that did not exist, an operator not named, a record before the hash chain began).
class JsonAudit : public runtime::AuditForm {
 public:
  std::string entry(const runtime::AuditEntry& entry, const std::string& words) override;
  std::string unreadable(const std::string& file, size_t line) override;
};

// The same fields as columns, a head line first (RFC 4180: a field with a comma, a quote or a
// line end in quotes).
class CsvAudit : public runtime::AuditForm {
 public:
  static std::string head();
  std::string entry(const runtime::AuditEntry& entry, const std::string& words) override;
  std::string unreadable(const std::string& file, size_t line) override;
};

// One finding of --check: {"file": ..., "line": ..., "severity": "error"|"warning", "code": ...,
// "message": ..., "suggestion": ...}; line null for the file as a whole.
std::string findingJson(const check::Finding& finding);

}  // namespace orlenta::app
