/*
 * Turns stored audit lines into text for an operator, in file order. Each line is parsed by
 * auditRecordOf and printed under a head that is repeated only when time, machine, level or
 * operator changes. ReadableAudit holds that state, so a file's lines must pass through one object
 * in order, with a new object for each file.
 */
#include "runtime/reports/audit_reader.h"

#include "base/failure.h"

namespace orlenta::runtime {

namespace {

// A typed value for reading: a text in quotes, the other types as their value.
std::string shownValue(std::string_view typed) {
  if (typed == "-") return "(none)";
  const size_t blank = typed.find(' ');
  const std::string_view type = typed.substr(0, blank);
  const std::string value =
      blank == std::string_view::npos ? "" : std::string(typed.substr(blank + 1));
  // "Boolean True" shows as True, while "String True" shows as "True" in quotes.
  if (type == "String") return "\"" + value + "\"";
  if (blank == std::string_view::npos) return "(" + std::string(type) + ")";
  return value;
}

}  // namespace

std::string ReadableAudit::line(std::string_view line) {
  ++number_;
  if (line.empty()) return "";
  const std::optional<AuditRecord> r = auditRecordOf(line);
  if (!r) {
    // The next readable record prints its head again, even if it belongs to the same save.
    group_.clear();
    return "(line " + std::to_string(number_) + " cannot be read)\n";
  }
  std::string out;
  // The stored time is compared with its fraction, so saves within one second get separate blocks
  // though their printed times look alike. The line end marks a missing operator, apart from an
  // empty name.
  const std::string head =
      r->time + "\t" + r->machine + "\t" + r->level + "\t" + r->operatorName.value_or("\n");
  if (head != group_) {
    group_ = head;
    std::string time = r->time;
    if (time.size() > 19 && time[10] == 'T')
      time = time.substr(0, 10) + " " + time.substr(11, 8) + " UTC";
    const std::string& op = r->operatorName.value_or("");
    out += time + "  machine " + (r->machine.empty() ? "?" : r->machine) + ", level " +
           (r->level.empty() ? "?" : r->level) +
           (!r->operatorName ? "" : ", operator " + (op.empty() ? "?" : op)) + "\n";
  }
  out += "  " + r->variable + ": ";
  if (r->password)
    out += "password changed";
  else
    out += shownValue(r->old) + " -> " + shownValue(r->value);
  return out + (r->overwrote ? " (overwrote a change made elsewhere)\n" : "\n");
}

std::string readableAudit(std::string_view text) {
  ReadableAudit readable;
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    out += readable.line(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

std::vector<std::string> auditFiles(DiskFiles& disk, const std::string& auditPath) {
  std::vector<std::string> files = disk.numberedLogs(auditPath);
  if (disk.exists(auditPath)) files.push_back(auditPath);
  return files;
}

bool printAudit(DiskFiles& disk, const std::string& file, std::FILE* out) {
  auto reader = disk.openForReading(file);
  if (!reader) return false;
  ReadableAudit readable;
  std::string line;
  try {
    while (reader->readLine(line)) std::fputs(readable.line(line).c_str(), out);
  } catch (const Failure&) {
    // Lines printed before the failed read stay in the output.
    return false;
  }
  return true;
}

}  // namespace orlenta::runtime
