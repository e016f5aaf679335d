/*
 * Turns process variables into text lines and back. For writing, appendVariableLine gives the type
 * word, the name and, where the type takes one, the value, and converts code-page text to UTF-8.
 * For reading, lineParts splits a line into type, name and value text; parseVariableLine then
 * builds the value, while checkVariableLine only tests that it could be built. The readers of a
 * whole text run through forEachVariable and differ in how they treat a name given twice. A line
 * that breaks the form ends the reading with a Failure that names the line but not the value.
 */
#include "runtime/variables/variable_file.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <optional>
#include <utility>

#include "base/cp1252.h"
#include "base/failure.h"
#include "base/line_splitter.h"
#include "base/text.h"

namespace orlenta::runtime {

namespace {

// The one table behind both directions of the type names, in the order typeNames and typeList give
// them. VarType::Object is left out on purpose of the lookups: typeName answers "" for it, and
// typeOfName uses it to say that no name matched.
constexpr std::array<std::pair<VarType, std::string_view>, 12> kTypes = {{
    {VarType::Empty, "Empty"},
    {VarType::Null, "Null"},
    {VarType::Boolean, "Boolean"},
    {VarType::Integer, "Integer"},
    {VarType::Long, "Long"},
    {VarType::Byte, "Byte"},
    {VarType::Single, "Single"},
    {VarType::Double, "Double"},
    {VarType::Currency, "Currency"},
    {VarType::Date, "Date"},
    {VarType::String, "String"},
    {VarType::Error, "Error"},
}};

}  // namespace

// Callers keep `reason` free of the file's values, since the text ends up in messages.
Failure malformed(int line, const std::string& reason) {
  return Failure(err::kTypeMismatch,
                 "Process-variable file, line " + std::to_string(line) + ": " + reason,
                 "VariableStore");
}

namespace {

bool needsEscape(char c) {
  // Without the cast, a byte from 0x80 up would be negative where char is signed and would pass
  // for a control character.
  const auto b = static_cast<unsigned char>(c);
  return b < 0x20 || b == 0x7F || c == '"' || c == '\\';
}

bool needsQuotes(std::string_view name) {
  // An empty name has to be written as "", because the reader takes an unquoted name of no length
  // as missing.
  if (name.empty()) return true;
  for (char c : name) {
    const auto b = static_cast<unsigned char>(c);
    // The blank counts here, unlike in needsEscape: the reader ends an unquoted name at a blank, a
    // tab or "=".
    if (b <= 0x20 || b == 0x7F || c == '"' || c == '\\' || c == '=') return true;
  }
  return name.front() == '#';
}

// Expects UTF-8 and copies bytes from 0x80 up as they are. Each round of the loop copies one plain
// run and then escapes the single byte that ended it.
void appendQuoted(std::string& out, std::string_view utf8) {
  out += '"';
  for (size_t i = 0; i < utf8.size();) {
    // The run of bytes that need no escape goes in at once.
    size_t plain = i;
    while (plain < utf8.size() && !needsEscape(utf8[plain])) ++plain;
    out.append(utf8, i, plain - i);
    if (plain == utf8.size()) break;
    const char c = utf8[plain];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      // Room for the backslash, the x, two digits and the closing zero. Byte 0x1F, for example,
      // becomes \x1F.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
      out += hex;
    }
    i = plain + 1;
  }
  out += '"';
}

// Booleans and numbers in their display form; a date as its serial number and an error value
// as its code, so that both read back exactly.
void appendValue(std::string& out, const Variant& v) {
  switch (v.type()) {
    case VarType::Boolean:
    case VarType::Integer:
    case VarType::Long:
    case VarType::Byte:
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
      out += toText(v);
      return;
    case VarType::Date:
      out += invariantNumber(v.get<Variant::Date>()->serial);
      return;
    case VarType::Error:
      out += std::to_string(v.get<Variant::ErrorCode>()->code);
      return;
    case VarType::String:
      appendQuoted(out, cp1252ToUtf8(*v.get<std::string>()));
      return;
    // Empty and Null would end here too, so the caller must leave them out, as appendVariableLine
    // does.
    default:
      throw failure(err::kTypeMismatch);
  }
}

// Reads a quoted text from the start of `rest`, leaving `rest` after the closing quote.
std::optional<std::string> unquote(std::string_view& rest) {
  // On failure `rest` stays as it was; it is moved on only once the closing quote has been found.
  if (rest.empty() || rest.front() != '"') return std::nullopt;
  std::string out;
  size_t i = 1;
  // Most texts hold no escape: taken whole up to the closing quote.
  size_t close = 1;
  while (close < rest.size() && rest[close] != '"' && rest[close] != '\\') ++close;
  if (close < rest.size() && rest[close] == '"') {
    out.assign(rest.substr(1, close - 1));
    rest.remove_prefix(close + 1);
    return out;
  }
  // A text with an escape is read again from its first character, as the quick scan above has
  // stored nothing.
  for (; i < rest.size() && rest[i] != '"'; ++i) {
    if (rest[i] != '\\') {
      out += rest[i];
      continue;
    }
    // A backslash as the last character has nothing to escape.
    if (++i >= rest.size()) return std::nullopt;
    switch (rest[i]) {
      case '"':
      case '\\':
        out += rest[i];
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case 'n':
        out += '\n';
        break;
      case 'x': {
        unsigned value = 0;
        const char* first = rest.data() + i + 1;
        // `i` stands on the x, so both digits, at i + 1 and i + 2, must lie inside the text before
        // from_chars may look at them.
        if (i + 2 >= rest.size()) return std::nullopt;
        const auto [ptr, ec] = std::from_chars(first, first + 2, value, 16);
        // from_chars stops quietly at the first character that is no hex digit, so "\x4g" is
        // caught only by comparing the end pointer.
        if (ec != std::errc() || ptr != first + 2) return std::nullopt;
        // The escape gives a byte of UTF-8, not of the code page, since callers run the result
        // through codePage afterwards. An ä is therefore \xC3\xA4, not \xE4.
        out += static_cast<char>(value);
        // Leaves `i` on the second digit; the loop's own step moves past it.
        i += 2;
        break;
      }
      default:
        return std::nullopt;
    }
  }
  if (i >= rest.size()) return std::nullopt;
  rest.remove_prefix(i + 1);
  return out;
}

// The whole text must be the number: blanks, a leading plus sign, trailing characters and an empty
// text give nullopt. T sets the range, so "300" fails for uint8_t and "40000" for int16_t.
// from_chars ignores the locale, so the decimal sign is a point everywhere.
template <class T>
std::optional<T> number(std::string_view text) {
  T value{};
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// Builds the amount in ten-thousandths from whole numbers, without the rounding of a double.
// "-1.5" gives whole 1 and fraction "5", padded to "5000", so 1 * 10000 + 5000 = 15000, then
// negated. The sign is kept apart because the whole part of "-0.5" is 0 and could not carry it.
// More than four decimals are refused, not rounded.
std::optional<Variant::Currency> currency(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  const size_t point = text.find('.');
  const auto whole = number<int64_t>(text.substr(0, point));
  std::string fraction = point == std::string_view::npos ? "" : std::string(text.substr(point + 1));
  if (!whole || fraction.size() > 4 || *whole > 922337203685476) return std::nullopt;
  fraction.resize(4, '0');
  const auto part = number<int64_t>(fraction);
  if (!part) return std::nullopt;
  const int64_t scaled = *whole * 10000 + *part;
  return Variant::Currency{negative ? -scaled : scaled};
}

// Covers the types whose value is a bare word or number. String, Empty and Null fall to the
// default and give nullopt, so callers deal with them first.
std::optional<Variant> parseValue(VarType type, std::string_view text) {
  auto wrap = [](auto v) { return v ? std::optional<Variant>(Variant(*v)) : std::nullopt; };
  switch (type) {
    // Only these two spellings count; "true" or "1" is refused.
    case VarType::Boolean:
      if (text == "True") return Variant::boolean(true);
      if (text == "False") return Variant::boolean(false);
      return std::nullopt;
    case VarType::Integer:
      return wrap(number<int16_t>(text));
    case VarType::Long:
      return wrap(number<int32_t>(text));
    case VarType::Byte:
      return wrap(number<uint8_t>(text));
    case VarType::Single:
      return wrap(number<float>(text));
    case VarType::Double:
      return wrap(number<double>(text));
    case VarType::Currency:
      return wrap(currency(text));
    case VarType::Date: {
      const auto serial = number<double>(text);
      if (!serial) return std::nullopt;
      return Variant(Variant::Date{*serial});
    }
    case VarType::Error: {
      const auto code = number<int32_t>(text);
      if (!code) return std::nullopt;
      return Variant(Variant::ErrorCode{*code});
    }
    default:
      return std::nullopt;
  }
}

std::string_view skipBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

std::string_view trimEnd(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// `line` serves the message alone. Both names and string values come through here, so what the
// program receives is in its own code page.
std::string codePage(std::string_view utf8, int line) {
  auto bytes = utf8ToCp1252(utf8);
  if (!bytes) throw malformed(line, "a character outside Windows-1252 or invalid UTF-8");
  return *bytes;
}

// "Empty, Null, ... or Error", for the message of a line without a type.
const std::string& typeList() {
  static const std::string list = [] {
    std::string out;
    for (size_t i = 0; i < kTypes.size(); ++i)
      out += (i == 0 ? "" : i + 1 == kTypes.size() ? " or " : ", ") + std::string(kTypes[i].second);
    return out;
  }();
  return list;
}

// The match is exact, including case.
VarType typeOfName(std::string_view name) {
  for (const auto& [t, n] : kTypes)
    if (n == name) return t;
  return VarType::Object;
}

}  // namespace

namespace {

// What every reader needs of a line: its type, its name and the text of its value
// ("" for Empty and Null). False for a blank line or a comment; throws for a malformed line,
// the value's own form apart.
bool lineParts(std::string_view raw, int line, ParsedName& name, VarType& type,
               std::string_view& valueText) {
  // An editor's byte order mark before the first line is no part of it (line 0: a line read
  // again, checked before).
  std::string_view rest = skipBlanks(line <= 1 ? withoutByteOrderMark(raw) : raw);
  if (rest.empty() || rest.front() == '#') return false;
  size_t blank = 0;
  while (blank < rest.size() && rest[blank] != ' ' && rest[blank] != '\t') ++blank;
  // The type word ends only at a blank or a tab, so "Integer=3" is read as one unknown word.
  type = typeOfName(rest.substr(0, blank));
  if (type == VarType::Object)
    throw malformed(line, "the line starts with no type (" + std::string(typeList()) + ")");
  if (blank == rest.size()) throw malformed(line, "expected a type and a name");
  rest = skipBlanks(rest.substr(blank));
  if (!rest.empty() && rest.front() == '"') {
    auto unquoted = unquote(rest);
    if (!unquoted) throw malformed(line, "the quoted name is not closed or has a bad escape");
    name.decoded = codePage(*unquoted, line);
    // `name` is reused from line to line. A view left over from the line before would make
    // isView() true and hide the decoded name.
    name.view = {};
  } else {
    // One pass finds the name's end and whether it is plain ASCII.
    size_t end = 0;
    // Collects the bits of all bytes of the name, so its top bit is set as soon as one byte is not
    // ASCII.
    unsigned char high = 0;
    for (; end < rest.size(); ++end) {
      const char c = rest[end];
      // Stopping at "=" lets "Integer a=3" work without blanks around the sign.
      if (c == ' ' || c == '\t' || c == '=') break;
      high |= static_cast<unsigned char>(c);
    }
    if (end == 0) throw malformed(line, "the name is missing");
    // Points into the caller's text and is good only as long as that text is.
    name.view = rest.substr(0, end);
    if (high >= 0x80) {
      name.decoded = codePage(name.view, line);
      name.view = {};
    }
    rest.remove_prefix(end);
  }
  // Blanks after the value are dropped here; those inside a quoted text stay, as the closing quote
  // stands behind them.
  rest = trimEnd(skipBlanks(rest));
  valueText = {};
  if (type == VarType::Empty || type == VarType::Null) {
    if (!rest.empty()) throw malformed(line, "Empty and Null take no value");
    return true;
  }
  if (rest.empty() || rest.front() != '=') throw malformed(line, "expected \"= VALUE\"");
  // Only the first "=" separates; any later one belongs to the value. The text may be empty here,
  // which the check of the type then refuses.
  valueText = skipBlanks(rest.substr(1));
  return true;
}

Failure notAString(int line) {
  return malformed(line, "a String value is one quoted text");
}

// Names the expected type and not the text found, which may be a password.
Failure notA(int line, VarType type) {
  return malformed(line, "the value is no " + std::string(typeName(type)));
}

// A String value checked without building it: a quoted text of plain ASCII without escapes,
// the usual case, needs no copy; any other is decoded as a read would.
void checkString(std::string_view text, int line) {
  // The length test keeps a lone quote from counting as both the opening and the closing one.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    bool plain = true;
    for (size_t i = 1; i + 1 < text.size() && plain; ++i) {
      const auto b = static_cast<unsigned char>(text[i]);
      // A quote inside ends the short way, because "a" "b" also starts and ends with one yet is no
      // single text.
      plain = b != '"' && b != '\\' && b < 0x80;
    }
    if (plain) return;
  }
  auto unquoted = unquote(text);
  if (!unquoted || !skipBlanks(text).empty()) throw notAString(line);
  // Called for its Failure alone; the converted text is dropped.
  codePage(*unquoted, line);
}

}  // namespace

// One line of the text form: false for a blank line or a comment.
bool parseVariableLine(std::string_view raw, int line, ParsedName& name, Variant& value) {
  VarType type;
  std::string_view rest;
  if (!lineParts(raw, line, name, type, rest)) return false;
  // Also clears what a reused `value` held from the line before.
  value = type == VarType::Null ? Variant::null() : Variant();
  if (type == VarType::Empty || type == VarType::Null) return true;
  if (type == VarType::String) {
    auto unquoted = unquote(rest);
    // Anything but blanks after the closing quote makes the line malformed.
    if (!unquoted || !skipBlanks(rest).empty()) throw notAString(line);
    value = Variant(codePage(*unquoted, line));
    return true;
  }
  auto parsed = parseValue(type, rest);
  if (!parsed) throw notA(line, type);
  value = std::move(*parsed);
  return true;
}

// Has to accept exactly the lines parseVariableLine accepts, so a new rule for values belongs in
// both. Numbers and Booleans go through the same parseValue with the result dropped; only strings
// have a shorter way.
bool checkVariableLine(std::string_view raw, int line, ParsedName& name) {
  VarType type;
  std::string_view rest;
  if (!lineParts(raw, line, name, type, rest)) return false;
  if (type == VarType::Empty || type == VarType::Null) return true;
  if (type == VarType::String) {
    checkString(rest, line);
    return true;
  }
  if (!parseValue(type, rest)) throw notA(line, type);
  return true;
}

namespace {

// Blank lines and comments are counted too, so the number in a message matches the editor's.
// `name` and `value` are moved out to `take` and filled afresh by the next line that holds a
// variable.
template <class Take>
void forEachVariable(std::string_view text, Take take) {
  LineSplitter lines(text);
  std::string_view raw;
  ParsedName name;
  Variant value;
  for (int line = 1; lines.next(raw); ++line)
    if (parseVariableLine(raw, line, name, value))
      take(line, name.isView() ? std::string(name.view) : std::move(name.decoded),
           std::move(value));
}

}  // namespace

std::string_view typeName(VarType type) {
  for (const auto& [t, name] : kTypes)
    if (t == type) return name;
  return "";
}

VarType typeByName(std::string_view name) {
  return typeOfName(name);
}

std::vector<std::string> typeNames() {
  std::vector<std::string> names;
  for (const auto& [t, name] : kTypes) names.emplace_back(name);
  return names;
}

void appendVariableLine(std::string& out, std::string_view name, const Variant& value) {
  const std::string_view type = typeName(value.type());
  // Tested before anything is appended, so an object leaves `out` unchanged.
  if (type.empty()) throw failure(err::kTypeMismatch);
  // A name of plain ASCII is the same in both code pages.
  bool ascii = true;
  for (char c : name) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  std::string converted;
  if (!ascii) converted = cp1252ToUtf8(name);
  const std::string_view utf8 = ascii ? name : std::string_view(converted);
  out.append(type).push_back(' ');
  if (needsQuotes(utf8))
    appendQuoted(out, utf8);
  else
    out += utf8;
  // The reader refuses a value after Empty or Null, so the "=" is left out with it.
  if (value.type() != VarType::Empty && value.type() != VarType::Null) {
    out += " = ";
    appendValue(out, value);
  }
  out += '\n';
}

// Each line starts with "#", so the parser skips it. The list of types is written out here and
// does not follow kTypes; a new type has to be added in both.
std::string_view variableFileHeader() {
  return "# Process variables of the panel, one a line: TYPE NAME = VALUE (UTF-8).\n"
         "# Types: Empty, Null, Boolean, Integer, Long, Byte, Single, Double, Currency, Date, "
         "String, Error.\n";
}

std::string writeVariableFile(const VariableMap& variables) {
  std::string out(variableFileHeader());
  // 48 bytes a variable is only an estimate that saves regrowing; longer lines still fit.
  out.reserve(out.size() + variables.size() * 48);
  for (const auto& [name, value] : variables) appendVariableLine(out, name, value);
  return out;
}

VariableMap parseVariableFile(std::string_view text) {
  VariableMap variables;
  forEachVariable(text, [&](int line, std::string&& name, Variant&& value) {
    // The file is written in order of names, so the end is the right place as a rule.
    const size_t before = variables.size();
    // emplace_hint does not tell whether it inserted, so an unchanged size is the sign of a name
    // already there.
    variables.emplace_hint(variables.end(), std::move(name), std::move(value));
    if (variables.size() == before) throw malformed(line, "the variable is given a second time");
  });
  return variables;
}

// Works directly on `onto`: when a line is malformed, the variables of the lines before it have
// already been laid over.
void overlayVariableFile(std::string_view text, VariableMap& onto) {
  forEachVariable(text, [&](int, std::string&& name, Variant&& value) {
    onto.insert_or_assign(std::move(name), std::move(value));
  });
}

}  // namespace orlenta::runtime
