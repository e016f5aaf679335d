/*
 * Turns a save into the text of its journal record and back. The text opens with a save line,
 * carries the intent, outcome, value and key lines, each known by its prefix, and ends with the
 * audit lines behind a marker. saveRecordText and parseSaveRecord share the prefixes, so a new
 * kind of line needs a branch in both: the parser throws on a line it does not know.
 */
#include "runtime/saving/save_record.h"

#include "base/failure.h"

namespace orlenta::runtime {

namespace {

constexpr std::string_view kSaveLine = "=save\n";
constexpr std::string_view kSetPrefix = "=set ";
constexpr std::string_view kAuditLine = "=audit\n";
constexpr std::string_view kIntentPrefix = "=intent ";
constexpr std::string_view kOutcomePrefix = "=outcome ";
constexpr std::string_view kWritePrefix = "=write ";

Failure malformedRecord(const char* what) {
  return Failure(err::kTypeMismatch, std::string("Save record in the journal: ") + what,
                 "VariableStore");
}

IniSetting settingOf(std::string_view text) {
  const size_t bracket = text.find(']');
  // A missing bracket is passed on as a missing equals sign, so one check covers both. The first
  // equals sign after the bracket ends the key: Panel]Name=a=b gives section Panel, key Name and
  // value a=b.
  const size_t equals = bracket == std::string_view::npos ? bracket : text.find('=', bracket);
  if (equals == std::string_view::npos) throw malformedRecord("a key without section or value");
  return {std::string(text.substr(0, bracket)),
          std::string(text.substr(bracket + 1, equals - bracket - 1)),
          std::string(text.substr(equals + 1))};
}

}  // namespace

std::string saveRecordText(const SaveRecord& record) {
  std::string out(kSaveLine);
  if (!record.intent.empty()) out.append(kIntentPrefix).append(record.intent).push_back('\n');
  if (!record.outcome.empty()) out.append(kOutcomePrefix).append(record.outcome).push_back('\n');
  for (const auto& [name, value] : record.writes) {
    out.append(kWritePrefix);
    appendVariableLine(out, name, value);
  }
  for (const IniSetting& s : record.settings)
    out.append(kSetPrefix)
        .append(s.section)
        .append("]")
        .append(s.key)
        .append("=")
        .append(s.value)
        .push_back('\n');
  // The audit part must come last: it has no end mark, and the parser takes everything after the
  // marker as it stands.
  out.append(kAuditLine).append(record.audit);
  return out;
}

bool isSaveRecord(std::string_view part) {
  return part.starts_with(kSaveLine);
}

SaveRecord parseSaveRecord(std::string_view part) {
  if (!isSaveRecord(part)) throw malformedRecord("not a save");
  SaveRecord out;
  size_t at = kSaveLine.size();
  while (true) {
    const size_t end = part.find('\n', at);
    if (end == std::string_view::npos) throw malformedRecord("no audit part");
    const std::string_view line = part.substr(at, end - at);
    at = end + 1;
    // The line was cut out without its line feed, which the constant still has.
    if (line == kAuditLine.substr(0, kAuditLine.size() - 1)) break;
    if (line.starts_with(kIntentPrefix)) {
      out.intent = std::string(line.substr(kIntentPrefix.size()));
    } else if (line.starts_with(kOutcomePrefix)) {
      out.outcome = std::string(line.substr(kOutcomePrefix.size()));
    } else if (line.starts_with(kWritePrefix)) {
      overlayVariableFile(line.substr(kWritePrefix.size()), out.writes);
    } else if (line.starts_with(kSetPrefix)) {
      out.settings.push_back(settingOf(line.substr(kSetPrefix.size())));
    } else {
      throw malformedRecord("a line that is no key");
    }
  }
  out.audit = std::string(part.substr(at));
  // An empty audit part is valid, but text that does not end in a line feed is refused as cut
  // short.
  if (!out.audit.empty() && out.audit.back() != '\n') throw malformedRecord("a cut audit line");
  return out;
}

}  // namespace orlenta::runtime
