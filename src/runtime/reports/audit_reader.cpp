/*
 * Turns the audit's tab-separated records into text for people. printAudit reads a file line by
 * line, drops the records that the filter does not admit, looks up words for the variable and
 * writes each entry; readableAudit does the same for text in memory, without filter or words.
 * ReadableAudit remembers the last heading in group_, so records go through one object in file
 * order to share headings. filterTime brings a typed time into the form that AuditFilter compares
 * with a record's time.
 */
#include "runtime/reports/audit_reader.h"

#include "base/failure.h"
#include "runtime/files/panel_folder.h"
#include "runtime/variables/variable_store.h"

namespace orlenta::runtime {

namespace {

// A typed value for reading: a text in quotes, the other types as their value.
std::string shownValue(std::string_view typed) {
  // "Boolean True" reads True, and "String a b" reads "a b" in quotes, as only the first blank
  // separates. A bare type gives "(Empty)", for example, but a bare "String" is an empty text and
  // gives two quotes, which is why it is tested first.
  if (typed == "-") return "(none)";
  const size_t blank = typed.find(' ');
  const std::string_view type = typed.substr(0, blank);
  const std::string value =
      blank == std::string_view::npos ? "" : std::string(typed.substr(blank + 1));
  if (type == "String") return "\"" + value + "\"";
  if (blank == std::string_view::npos) return "(" + std::string(type) + ")";
  return value;
}

bool digitsAt(std::string_view text, size_t at, size_t count) {
  if (at + count > text.size()) return false;
  for (size_t i = at; i < at + count; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

}  // namespace

// "2024-05-01 10:30Z" becomes "2024-05-01T10:30": the result keeps the precision given, on which
// AuditFilter::admits relies. Each step checks the length before it reads a character, and a time
// that stops within a part, such as an hour without minutes, gives nullopt.
std::optional<std::string> filterTime(std::string_view text) {
  std::string t(text);
  if (t.ends_with("Z")) t.pop_back();
  if (t.size() > 10 && t[10] == ' ') t[10] = 'T';
  // YYYY-MM-DD, then THH:MM, :SS and .fraction, each optional in turn.
  bool ok = t.size() >= 10 && digitsAt(t, 0, 4) && t[4] == '-' && digitsAt(t, 5, 2) &&
            t[7] == '-' && digitsAt(t, 8, 2);
  if (ok && t.size() > 10)
    ok = t.size() >= 16 && t[10] == 'T' && digitsAt(t, 11, 2) && t[13] == ':' && digitsAt(t, 14, 2);
  if (ok && t.size() > 16) ok = t.size() >= 19 && t[16] == ':' && digitsAt(t, 17, 2);
  if (ok && t.size() > 19) ok = t[19] == '.' && t.size() > 20 && digitsAt(t, 20, t.size() - 20);
  if (!ok) return std::nullopt;
  return t;
}

bool AuditFilter::admits(const AuditRecord& r) const {
  // Only as many characters as the limit has are compared, so both ends are inclusive at their own
  // precision: until "2024-05-01" admits the whole of that day.
  if (!since.empty() && r.time.compare(0, since.size(), since) < 0) return false;
  if (!until.empty() && r.time.compare(0, until.size(), until) > 0) return false;
  // A record without an operator does not equal a name and is left out.
  if (operatorName && r.operatorName != operatorName) return false;
  return !variable || r.variable == *variable;
}

// "parameter<.pass_3_schl_2>" leaves "3_schl_2": level 3 and the row "_schl_2", whose last digit
// plus one gives the key "Brevane.3". The result is that text followed by ", level 3". Other
// names, and keys without a text, give "", and entry() then shows the variable's name alone.
std::string SettingWords::of(std::string_view variable) const {
  constexpr std::string_view kPrefix = "parameter<.pass_";
  if (texts_.empty() || !variable.starts_with(kPrefix) || !variable.ends_with(">")) return {};
  const std::string_view rest =
      variable.substr(kPrefix.size(), variable.size() - kPrefix.size() - 1);
  if (rest.empty() || rest[0] < '1' || rest[0] > '5') return {};
  const std::string_view row = rest.substr(1);
  std::string key;
  if (row.empty())
    key = "Orlenta.1";
  else if (row == "_tast")
    key = "Brevane.1";
  else if (row.size() == 7 && row.starts_with("_schl_") && row[6] >= '1' && row[6] <= '3')
    key = "Brevane." + std::to_string(row[6] - '0' + 1);
  else
    return {};
  const std::optional<std::string> text = texts_.text(key);
  if (!text || text->empty()) return {};
  return *text + ", level " + std::string(1, rest[0]);
}

SettingWords settingWordsOf(DiskFiles& disk, const std::string& folder) {
  try {
    const PanelFolder panel(folder);
    // Used when the panel has no variable file; otherwise languageCode chooses, given null when
    // the language variable is not stored.
    std::string code = "de";
    if (const auto variables = panel.resolve(kVariableFile)) {
      const VariableMap held = storedVariables(disk, *variables);
      const auto it = held.find(hostvars::kSprache);
      code = languageCode(it == held.end() ? nullptr : &it->second);
    }
    const auto file = panel.resolve(languageFile(code));
    return file ? SettingWords(LanguageTexts::read(disk, *file)) : SettingWords();
  } catch (...) {
    return {};
  }
}

std::string ReadableAudit::entry(const AuditEntry& e, const std::string& words) {
  const AuditRecord& r = e.record;
  std::string out;
  // What a heading covers. "\n" stands for no operator, which a field of a single line cannot
  // hold, so a record without one stays apart from one whose operator is empty.
  const std::string head = e.host + "\t" + e.panel + "\t" + r.time + "\t" + r.machine + "\t" +
                           r.level + "\t" + r.operatorName.value_or("\n");
  if (head != group_) {
    group_ = head;
    std::string time = r.time;
    // "2024-05-01T10:30:15.123456Z" is shown as "2024-05-01 10:30:15 UTC". The group compares the
    // full time, so two saves within one second still get a heading each.
    if (time.size() > 19 && time[10] == 'T')
      time = time.substr(0, 10) + " " + time.substr(11, 8) + " UTC";
    const std::string& op = r.operatorName.value_or("");
    out += time + "  " + (e.panel.empty() ? "" : "panel " + e.panel + ", ") +
           (e.host.empty() ? "" : "host " + e.host + ", ") + "machine " +
           (r.machine.empty() ? "?" : r.machine) + ", level " + (r.level.empty() ? "?" : r.level) +
           (!r.operatorName ? "" : ", operator " + (op.empty() ? "?" : op)) + "\n";
  }
  out += "  " + r.variable + (words.empty() ? "" : " (" + words + ")") + ": ";
  if (r.password)
    out += "password changed";
  else
    out += shownValue(r.old) + " -> " + shownValue(r.value);
  return out + (r.overwrote ? " (overwrote a change made elsewhere)\n" : "\n");
}

std::string ReadableAudit::unreadable(const std::string&, size_t line) {
  // A heading key contains tabs and is thus not empty, so clearing it makes the next record print
  // its heading again after the gap.
  group_.clear();
  return "(line " + std::to_string(line) + " cannot be read)\n";
}

std::string readableAudit(std::string_view text) {
  ReadableAudit readable;
  std::string out;
  size_t start = 0, number = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    // Empty lines are counted though not shown, so the number given for an unreadable line matches
    // the file.
    ++number;
    const std::string_view line = text.substr(start, end - start);
    if (!line.empty()) {
      const std::optional<AuditRecord> r = auditRecordOf(line);
      out += r ? readable.entry({*r, "", ""}, "") : readable.unreadable("", number);
    }
    start = end + 1;
  }
  return out;
}

std::vector<std::string> auditFiles(DiskFiles& disk, const std::string& auditPath) {
  std::vector<std::string> files = disk.numberedLogs(auditPath);
  // The current file goes last because it holds the newest records.
  if (disk.exists(auditPath)) files.push_back(auditPath);
  return files;
}

// Returns false when the file cannot be opened or a Failure stops the reading; entries written
// before that stay in `out`. The heading state lives in `reading`, so a group that runs on into
// the next file is not headed twice if the same object is passed.
bool printAudit(DiskFiles& disk, const std::string& file, AuditReading& reading, std::FILE* out) {
  auto reader = disk.openForReading(file);
  if (!reader) return false;
  std::string line;
  size_t number = 0;
  try {
    while (reader->readLine(line)) {
      ++number;
      if (line.empty()) continue;
      const std::optional<AuditRecord> r = auditRecordOf(line);
      if (!r) {
        // Comes before the filter: a line that cannot be parsed has no fields to test, so it is
        // shown whatever the filter asks for.
        std::fputs(reading.form.unreadable(file, number).c_str(), out);
        continue;
      }
      if (!reading.filter.admits(*r)) continue;
      const std::string text =
          reading.form.entry({*r, reading.panel, ""}, reading.words.of(r->variable));
      std::fputs(text.c_str(), out);
    }
  } catch (const Failure& f) {
    return false;
  }
  return true;
}

}  // namespace orlenta::runtime
