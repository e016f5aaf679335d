/*
 * Replaces passwords in a dump with asterisks, choosing by the kind of query which members to
 * mask, and tells whether a text names a password variable. The dump is taken by value, changed in
 * place and returned.
 */
#include "script/masked.h"

#include "base/text.h"
#include "runtime/reports/audit_record.h"

namespace orlenta::script {

namespace {

using Json = nlohmann::json;

// Skips UTF-8 continuation bytes, so a two-byte "ü" counts once.
size_t characters(std::string_view utf8) {
  size_t n = 0;
  for (const char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// Program.ini holds the passwords in plain text, as Variables.txt and its journal do.
bool holdsPasswords(std::string_view file) {
  const size_t slash = file.find_last_of("/\\");
  const std::string_view name = slash == std::string_view::npos ? file : file.substr(slash + 1);
  for (const std::string_view known : {"Program.ini", "Variables.txt", "Variables.journal"})
    if (equalsIgnoringCase(name, known)) return true;
  return false;
}

void maskMember(Json& object, const char* key) {
  // The check for the key comes first because object[key] would add a missing member.
  if (object.is_object() && object.contains(key)) object[key] = maskedWhole(object[key]);
}

}  // namespace

// The length stays visible and a number becomes a string: 1234 gives "****". Arrays and objects
// are masked item by item with their keys kept; true, false and null pass unchanged.
Json maskedWhole(const Json& value) {
  if (value.is_string()) return std::string(characters(value.get_ref<const std::string&>()), '*');
  if (value.is_number()) return std::string(value.dump().size(), '*');
  if (!value.is_structured()) return value;
  Json out = value;
  for (auto& item : out) item = maskedWhole(item);
  return out;
}

Json maskedDump(const Query& query, Json dump) {
  switch (query.what) {
    case Dump::Var:
      if (runtime::isPasswordVariable(query.name)) maskMember(dump, "value");
      break;
    case Dump::Vars:
      if (dump.is_object() && dump.contains("vars") && dump["vars"].is_object())
        for (auto& [name, entry] : dump["vars"].items()) {
          // An entry is either an object with a value member, whose type stays readable, or the
          // bare value.
          if (!runtime::isPasswordVariable(name)) continue;
          if (entry.is_object())
            maskMember(entry, "value");
          else
            entry = maskedWhole(entry);
        }
      break;
    case Dump::File:
      if (holdsPasswords(query.name)) maskMember(dump, "text");
      break;
    default:
      break;
  }
  return dump;
}

bool namesPassword(std::string_view text) {
  constexpr std::string_view kStart = "parameter<.pass_";
  for (size_t at = text.find(kStart); at != std::string_view::npos;
       at = text.find(kStart, at + 1)) {
    // In vars.parameter<.pass_1>.value the piece tested is parameter<.pass_1>, closing bracket
    // included.
    const size_t end = text.find('>', at);
    if (end != std::string_view::npos && runtime::isPasswordVariable(text.substr(at, end + 1 - at)))
      return true;
  }
  return false;
}

}  // namespace orlenta::script
