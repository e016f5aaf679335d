/*
 * Writes the changes of an audit group as tab-separated lines and takes one such line apart again.
 * auditRecordOf splits at the tabs before it unescapes, which works only because auditLines has
 * escaped the tabs inside each field. The optional fields stand last and are taken off from the
 * end in reverse order, so the two functions must agree on that order.
 */
#include "runtime/reports/audit_record.h"

#include "base/cp1252.h"
#include "base/failure.h"
#include "runtime/variables/variable_file.h"

namespace orlenta::runtime {

namespace {

constexpr std::string_view kOverwroteMark = "overwrote a change made elsewhere";

// A field never holds a tab or a line end of its own.
std::string escaped(std::string_view text) {
  // The backslash is escaped too, so that a text already holding a backslash and a "t" comes back
  // as those two characters and not as a tab.
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (size_t tab; (tab = line.find('\t', start)) != std::string_view::npos; start = tab + 1)
    out.push_back(line.substr(start, tab - start));
  out.push_back(line.substr(start));
  return out;
}

std::string unescapedField(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept as it is.
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char c = text[++i];
    out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
  }
  return out;
}

}  // namespace

std::string typedValueText(const Variant& v) {
  std::string out(typeName(v.type()));
  if (v.isEmpty() || v.isNull()) return out;
  try {
    return out + " " + cp1252ToUtf8(toText(v));
  } catch (const Failure&) {
    return out;
  }
}

bool isPasswordVariable(std::string_view name) {
  constexpr std::string_view kPrefix = "parameter<.pass_";
  if (!name.starts_with(kPrefix) || !name.ends_with(">")) return false;
  // "parameter<.pass_12>" leaves "12" and passes; "parameter<.pass_3_schl_2>" leaves "3_schl_2"
  // and fails at the underscore. The prefix does not end in ">", so the length cannot go below
  // zero.
  const std::string_view digits = name.substr(kPrefix.size(), name.size() - kPrefix.size() - 1);
  if (digits.empty()) return false;
  for (char c : digits)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string auditLines(const AuditGroup& g) {
  const std::string head =
      escaped(g.time) + "\t" + escaped(g.machine) + "\t" + escaped(g.level) + "\t";
  std::string out;
  for (const AuditChange& c : g.changes) {
    out += head + escaped(cp1252ToUtf8(c.variable)) + "\t";
    if (c.password)
      out += "changed";
    else
      out += (c.before ? escaped(typedValueText(*c.before)) : "-") + "\t" +
             escaped(typedValueText(c.after));
    if (c.overwrote) out += "\t" + std::string(kOverwroteMark);
    if (g.operatorName) out += "\t" + std::string(kOperatorField) + escaped(*g.operatorName);
    out += "\n";
  }
  return out;
}

std::optional<AuditRecord> auditRecordOf(std::string_view line) {
  AuditRecord r;
  std::string_view body = line;
  if (std::optional<ChainLink> link = chainLinkOf(line, &body)) r.link = std::move(*link);
  std::vector<std::string_view> f = fields(body);
  // More than five fields are required before one is taken off, so the five of a password record
  // stay. With both extras it has seven: the operator goes, then the mark, and five remain. A
  // value record ends at six.
  if (f.size() > 5 && f.back().starts_with(kOperatorField)) {
    r.operatorName = unescapedField(f.back().substr(kOperatorField.size()));
    f.pop_back();
  }
  r.overwrote = f.size() > 5 && f.back() == kOverwroteMark;
  if (r.overwrote) f.pop_back();
  if (f.size() != 5 && f.size() != 6) return std::nullopt;
  r.time = unescapedField(f[0]);
  r.machine = unescapedField(f[1]);
  r.level = unescapedField(f[2]);
  r.variable = unescapedField(f[3]);
  r.password = f.size() == 5;
  if (!r.password) {
    r.old = unescapedField(f[4]);
    r.value = unescapedField(f[5]);
  }
  return r;
}

}  // namespace orlenta::runtime
