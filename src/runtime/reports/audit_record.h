#pragma once
// One record of the change audit, as the audit file holds it: one line a change, tab-separated
// and UTF-8, written by the audit log and read back by the audit reader.
//
//   TIME  MACHINE  LEVEL  VARIABLE  OLD  NEW      a value: "Boolean True", "-" when it was new
//   TIME  MACHINE  LEVEL  VARIABLE  changed       a password
//
// then "overwrote a change made elsewhere" where it did, "operator=NAME" where the display
// configuration names the operator's variable, and last the record's link in the audit's hash
// chain (runtime/reports/audit_chain.h). A field never holds a tab or a line end.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/variant.h"
#include "runtime/reports/audit_chain.h"

namespace orlenta::runtime {

struct AuditChange {
  std::string variable;
  bool password = false;          // then neither value is kept
  std::optional<Variant> before;  // nullopt: the variable did not exist
  Variant after;
  bool overwrote = false;  // a change made elsewhere
};

struct AuditGroup {
  std::string time;  // UTC, ISO 8601 with microseconds
  std::string machine, level;
  std::vector<AuditChange> changes;
  std::optional<std::string> operatorName;  // UTF-8; none where no variable is named
};

// The last field of a record that names its operator: "operator=" and the name.
inline constexpr std::string_view kOperatorField = "operator=";

// "Boolean True", "String abc", "Null": the type, then the value's display form in UTF-8.
std::string typedValueText(const Variant& value);

// "parameter<.pass_N>" for any number N.
bool isPasswordVariable(std::string_view name);

// The file's lines for one group.
std::string auditLines(const AuditGroup& group);

// One line of the file read back, its fields unescaped; nullopt for a line it cannot read.
struct AuditRecord {
  std::string time, machine, level, variable;
  bool password = false;   // then only "changed", no values
  std::string old, value;  // "Boolean True", "-" for a variable that did not exist
  bool overwrote = false;
  std::optional<std::string> operatorName;  // older records have none
  ChainLink link;                           // number 0: written before the chain began
};
std::optional<AuditRecord> auditRecordOf(std::string_view line);

}  // namespace orlenta::runtime
