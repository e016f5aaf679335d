/*
 * Stands between the control and the variable store and notes which values a write changed.
 * SetValue passes the write on, compares the variable before and after, and keeps the difference
 * in pending_, at most one entry for a variable. A save empties that list with takeChanges and has
 * groupOf stamp the changes with time, machine, level and operator. Separately, resume reads
 * groups kept as text, in the form that keptAuditText writes and parseKeptAudit reads, and appends
 * the completed ones that the audit file lacks.
 */
#include "runtime/reports/audit_log.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <utility>

#include "base/cp1252.h"
#include "base/variable_names.h"
#include "model/display_config_entry.h"
#include "runtime/reports/error_log.h"
#include "runtime/reports/system_journal.h"
#include "runtime/variables/variable_file.h"

namespace orlenta::runtime {

namespace {

constexpr const char* kSource = "AuditLog";

std::string nowUtc() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // The remainder is the part within the second, padded to six digits: 1234 microseconds end the
  // text in ".001234Z". The fixed width lets times be compared as text.
  const auto micros =
      std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() %
      1000000;
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char text[40];
  const size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm);
  std::snprintf(text + n, sizeof text - n, ".%06lldZ", static_cast<long long>(micros));
  return text;
}

// A missing, empty or null value, or one that cannot be turned into text, gives "", so a group can
// still be made without it.
std::string textOf(const std::optional<Variant>& v) {
  if (!v || v->isEmpty() || v->isNull()) return "";
  try {
    return cp1252ToUtf8(toText(*v));
  } catch (const Failure&) {
    return "";
  }
}

}  // namespace

std::optional<std::string> operatorVariableOf(std::string_view displayConfig) {
  auto name = displayConfigEntry(displayConfig, kAuditSection, kAuditOperatorKey);
  if (!name || name->empty() || isPasswordVariable(*name)) return std::nullopt;
  return name;
}

std::string keptAuditText(const std::vector<KeptAudit>& groups) {
  std::string out;
  for (const KeptAudit& g : groups)
    out += (g.awaits.empty() ? std::string("=ready") : "=awaits " + g.awaits) + "\n" + g.lines;
  return out;
}

// A header opens a group and the lines up to the next header belong to it, each kept with its LF.
// Text before the first header, an unknown line starting with "=" or a last line without LF
// throws. "=awaits " is 8 characters long, so a longer line is needed for a mark; an empty mark
// would mean ready.
std::vector<KeptAudit> parseKeptAudit(std::string_view text) {
  std::vector<KeptAudit> out;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos)
      throw Failure(err::kTypeMismatch, "Kept audit records end without a line end", kSource);
    const std::string_view line = text.substr(start, end - start);
    if (line == "=ready") {
      out.push_back({});
    } else if (line.starts_with("=awaits ") && line.size() > 8) {
      out.push_back({{}, std::string(line.substr(8))});
    } else if (!out.empty() && !line.starts_with("=")) {
      out.back().lines.append(text.substr(start, end + 1 - start));
    } else {
      throw Failure(err::kTypeMismatch, "Kept audit records are malformed", kSource);
    }
    start = end + 1;
  }
  return out;
}

AuditedVariables::AuditedVariables(std::shared_ptr<VariableAccess> inner, Current current,
                                   DiskFiles& disk, std::string auditPath, AuditReporter report)
    : inner_(std::move(inner)),
      current_(std::move(current)),
      disk_(disk),
      path_(std::move(auditPath)),
      report_(std::move(report)) {}

namespace {

// The type counts as well: an equal value of another type is a change. A variable that did not
// exist before is the same as nothing.
bool same(const std::optional<Variant>& a, const Variant& b) {
  return a && *a == b && a->type() == b.type();
}

}  // namespace

void AuditedVariables::SetValue(const std::string& name, const Variant& value) {
  // A failure of the save is reported under the procedure that made it, the application's too.
  if (procedure) procedure_ = procedure();
  if (applications_ > 0) return inner_->SetValue(name, value);
  // Has to be read before the store is written. If the store throws, nothing is added to pending_.
  std::optional<Variant> before = current_(name);
  inner_->SetValue(name, value);
  std::optional<Variant> after = current_(name);
  if (!after || same(before, *after)) return;
  for (auto it = pending_.begin(); it != pending_.end(); ++it) {
    if (it->variable != name) continue;
    // Changed again before it was saved: one change from the first value to the last.
    if (it->password) return;
    // A then B then C is kept as A to C; A then B then A leaves no entry. A password has no first
    // value to compare with, so its entry stays even when it is set back.
    if (same(it->before, *after)) {
      pending_.erase(it);
    } else {
      it->after = std::move(*after);
    }
    return;
  }
  // For a password both values stay unset, so none reaches pending_ or the groups made from it.
  AuditChange change{name, isPasswordVariable(name), std::nullopt, Variant()};
  if (!change.password) {
    change.before = std::move(before);
    change.after = std::move(*after);
  }
  pending_.push_back(std::move(change));
}

size_t AuditedVariables::resume(std::string_view kept,
                                const std::string& controlFileMark) noexcept {
  try {
    if (kept.empty()) return 0;
    const std::vector<KeptAudit> groups = parseKeptAudit(kept);
    // A group already appended stands at the end of the audit file: every append after it
    // came with a journal record of its own.
    const std::string audit = disk_.readContents(path_).value_or(std::string());
    std::string text;
    size_t appended = 0;
    for (const KeptAudit& g : groups) {
      const bool complete = g.awaits.empty() || g.awaits == controlFileMark;
      // A group is looked up by its exact lines, so a second start does not append it again. One
      // without lines is found in any text and skipped.
      if (complete && audit.find(g.lines) == std::string::npos) {
        text += g.lines;
        ++appended;
      }
    }
    if (text.empty()) return 0;
    // Without this the first record would join a last line that was left without its LF.
    if (!audit.empty() && audit.back() != '\n') text.insert(0, "\n");
    disk_.append(path_, text, kAuditRotation);
    return appended;
  } catch (const Failure& f) {
    tell(Failure(f.number(), f.description(), kSource));
  } catch (const std::exception&) {
    tell(failure(err::kOutOfMemory));
  }
  return 0;
}

std::vector<AuditChange> AuditedVariables::takeChanges() {
  return std::exchange(pending_, {});
}

AuditGroup AuditedVariables::groupOf(std::vector<AuditChange> changes) {
  return AuditGroup{nowUtc(), textOf(current_(vars::kAktuelleMaschine)),
                    textOf(current_(vars::kPasswortStufe)), std::move(changes),
                    operatorName ? operatorName() : std::nullopt};
}

// Swallows what the reporter throws: resume is noexcept, and an exception leaving it would end the
// program.
void AuditedVariables::tell(const Failure& f) noexcept {
  try {
    if (report_) report_(f);
  } catch (...) {
  }
}

}  // namespace orlenta::runtime
