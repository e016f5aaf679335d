/*
 * Turns audit entries and check findings into text for other programs to read. Both audit forms
 * build their fields through recordJson, so the rules for nulls and for password values hold alike
 * in JSON and CSV. JSON writes that object as one line, while CSV picks its values by column name
 * and quotes them. CsvAudit::entry never writes the column names, so a caller that wants them puts
 * out head() first.
 */
#include "app/output_forms.h"

#include <cstdio>
#include <nlohmann/json.hpp>

namespace orlenta::app {

namespace {

using json = nlohmann::ordered_json;

json orNull(bool present, const std::string& text) {
  return present ? json(text) : json(nullptr);
}

// A line of its own; bytes that are no UTF-8 (a file written by hand) become U+FFFD.
std::string line(const json& object) {
  // Indent -1 keeps the object on one line, and a line end inside a value is escaped, so the added
  // "\n" is the only real one.
  return object.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

json recordJson(const runtime::AuditEntry& e, const std::string& words) {
  const runtime::AuditRecord& r = e.record;
  // A password change still yields a record, with both values null. An old value of "-" also
  // becomes null, but a new value of "-" stays text.
  const bool values = !r.password;
  return {{"time", r.time},
          {"panel", e.panel},
          {"host", orNull(!e.host.empty(), e.host)},
          {"machine", r.machine},
          {"level", r.level},
          {"operator", orNull(r.operatorName.has_value(), r.operatorName.value_or(""))},
          {"variable", r.variable},
          {"setting", orNull(!words.empty(), words)},
          {"password", r.password},
          {"old", orNull(values && r.old != "-", r.old)},
          {"new", orNull(values, r.value)},
          {"overwrote", r.overwrote},
          {"record", r.link.number == 0 ? json(nullptr) : json(r.link.number)},
          {"hash", orNull(r.link.number != 0, r.link.digest)}};
}

// Null and empty text both give an empty field, so CSV cannot tell them apart. An array or object
// would throw at the string conversion; recordJson puts none in.
std::string csvField(const json& value) {
  if (value.is_null()) return "";
  if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
  if (value.is_number()) return value.dump();
  const std::string text = value.get<std::string>();
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  // Doubles each quote: a "b", c becomes "a ""b"", c".
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// Each name must be a key that recordJson sets, since entry looks it up in a const object, where a
// missing key is undefined behaviour.
constexpr const char* kColumns[] = {"time",     "panel",     "host",    "machine",  "level",
                                    "operator", "variable",  "setting", "password", "old",
                                    "new",      "overwrote", "record",  "hash"};

}  // namespace

std::string JsonAudit::entry(const runtime::AuditEntry& e, const std::string& words) {
  return line(recordJson(e, words));
}

std::string JsonAudit::unreadable(const std::string& file, size_t number) {
  // The notice goes to standard error and the returned text is empty, so no broken record gets
  // among the good ones.
  std::fprintf(stderr, "orlenta-panel: %s:%zu: cannot be read as an audit record\n", file.c_str(),
               number);
  return {};
}

std::string CsvAudit::head() {
  std::string out;
  for (const char* column : kColumns) out += (out.empty() ? "" : ",") + std::string(column);
  return out + "\r\n";
}

std::string CsvAudit::entry(const runtime::AuditEntry& e, const std::string& words) {
  const json record = recordJson(e, words);
  std::string out;
  // The first column is told by its pointer, not by out being empty as in head(): empty leading
  // fields would otherwise lose their commas.
  for (const char* column : kColumns)
    out += (column == kColumns[0] ? "" : ",") + csvField(record[column]);
  return out + "\r\n";
}

std::string CsvAudit::unreadable(const std::string& file, size_t number) {
  return JsonAudit().unreadable(file, number);
}

std::string findingJson(const check::Finding& f) {
  // A finding without a file is reported under ".", and a line number of 0 or less becomes null.
  return line({{"file", f.file.empty() ? std::string(".") : f.file},
               {"line", f.line > 0 ? json(f.line) : json(nullptr)},
               {"severity", std::string(check::severityWord(f.severity))},
               {"code", f.code.empty() ? json(nullptr) : json(f.code)},
               {"message", f.message},
               {"suggestion", f.suggestion.empty() ? json(nullptr) : json(f.suggestion)}});
}

}  // namespace orlenta::app
