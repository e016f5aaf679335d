/*
 * Reads the display configuration in two ways from the same lines, both through ini::classifyLine.
 * readDisplayConfig keeps sections and entries with their line numbers, and the lookups on the
 * result let the first section and the first key of a name win. lintDisplayConfig feeds the lines
 * in order to Lint, which carries the current section and the names already seen from line to line
 * and reports what is dropped, repeated, unknown or read differently than it looks. machineOf and
 * knownSection decide for both sides which section names count, and meantSection builds on them to
 * find the section a misspelt one stands for.
 */
#include "check/display_config.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <map>

#include "base/text.h"
#include "control/editing/password_policy.h"
#include "control/ini/ini_line.h"
#include "control/shell/screen.h"
#include "model/keypad_model.h"
#include "runtime/reports/audit_log.h"
#include "runtime/reports/panel_name.h"

namespace orlenta::check {

using ini::IniLine;

// The pointer leads into the sections vector, so it holds only as long as that vector is
// unchanged.
const ConfigSection* DisplayConfig::section(std::string_view name) const {
  for (const ConfigSection& s : sections)
    if (equalsIgnoringCase(s.name, name)) return &s;
  return nullptr;
}

// Only the first section of the name is searched: a key that stands just in a later repeat is not
// found.
const ConfigEntry* DisplayConfig::find(std::string_view sectionName, std::string_view key) const {
  const ConfigSection* s = section(sectionName);
  if (s == nullptr) return nullptr;
  for (const ConfigEntry& e : s->entries)
    if (equalsIgnoringCase(e.key, key)) return &e;
  return nullptr;
}

std::vector<int> DisplayConfig::machines() const {
  std::vector<int> out;
  for (const ConfigSection& s : sections) {
    auto n = machineOf(s.name);
    // The address comparison drops repeats: for [Machine1] and a later [MACHINE1] the lookup
    // returns the first both times, so 1 is listed once.
    if (n && section(s.name) == &s) out.push_back(*n);
  }
  return out;
}

bool DisplayConfig::inUse(int machine, int key) const {
  const ConfigEntry* e = find("Machine" + std::to_string(machine), "F" + std::to_string(key));
  // The value is compared with its blanks, so "TRUE " does not put the key in use.
  return e != nullptr && upperCase(e->value) == "TRUE";
}

bool DisplayConfig::misspelt(std::string_view name) const {
  // meantSection gives an empty text for a section that is read, so a correctly written one does
  // not count as misspelt.
  for (const ConfigSection& s : sections)
    if (equalsIgnoringCase(meantSection(s.name), name)) return true;
  return false;
}

DisplayConfig readDisplayConfig(const std::vector<std::string>& lines) {
  DisplayConfig config;
  config.present = true;
  int number = 0;
  for (const std::string& text : lines) {
    ++number;
    const IniLine z = ini::classifyLine(text);
    if (z.kind == IniLine::Kind::Section) {
      config.sections.push_back({std::string(z.name), number, {}});
    } else if (z.kind == IniLine::Kind::Entry && !config.sections.empty()) {
      // Entries before the first section have no place to go and are left out here; Lint reports
      // them.
      config.sections.back().entries.push_back({std::string(z.name), std::string(z.value), number});
    }
  }
  return config;
}

std::optional<int> machineOf(std::string_view name) {
  constexpr std::string_view kPrefix = "MACHINE";
  if (name.size() <= kPrefix.size() || upperCase(name.substr(0, kPrefix.size())) != kPrefix)
    return std::nullopt;
  const std::string_view digits = name.substr(kPrefix.size());
  // The 16-bit type sets the range: "Machine32768" fails in from_chars and is no machine. A minus
  // sign is accepted, so "Machine-3" gives -3.
  int16_t n = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // All characters after the prefix must belong to the number, which rules out "Machine2a";
  // "Machine02" passes here and fails the comparison below.
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  // Anything but the number's own decimal form is never looked up.
  if (std::to_string(n) != digits) return std::nullopt;
  return n;
}

namespace {

bool blank(char c) {
  return c == ' ' || c == '\t';
}
bool hasOuterBlanks(std::string_view s) {
  return !s.empty() && (blank(s.front()) || blank(s.back()));
}
// Tells what a person would take for a comment. The INI reader may still take such a line as a
// section or an entry, which is why Lint asks this separately from the line's kind.
bool isComment(std::string_view line) {
  const std::string_view t = trimBlanks(line);
  return !t.empty() && (t.front() == ';' || t.front() == '#');
}
std::string quoted(std::string_view s) {
  return "'" + std::string(s) + "'";
}

// Keys F1 to F10, as the screen writes them.
bool keyInRange(std::string_view key) {
  for (int i = kFirstKey; i <= kLastKey; ++i)
    if (equalsIgnoringCase(key, "F" + std::to_string(i))) return true;
  return false;
}

// These sections take F1 to F10 as keys, so their keys are checked by range instead of against a
// list of names.
bool keyedSection(std::string_view name) {
  return machineOf(name).has_value() || equalsIgnoringCase(name, kFooterSection);
}

// The sections besides the machines' that a reader of the panel takes, each with its keys:
// the show's footer pictures, the password policy, the keypad and the audit.
struct KnownSection {
  const char* name;
  std::vector<std::string> keys;
};

const std::vector<KnownSection>& knownSections() {
  // Built once on the first call and kept, so the pointers knownSection hands out stay valid. A
  // new section or key the panel reads must be added here, or Lint reports it as unknown.
  static const std::vector<KnownSection> sections = [] {
    std::vector<std::string> footerKeys;
    for (int i = kFirstKey; i <= kLastKey; ++i) footerKeys.push_back("F" + std::to_string(i));
    return std::vector<KnownSection>{
        {kFooterSection, footerKeys},
        {kPasswordsSection, {kMinLengthKey, kDistinctKey, kConfirmKey}},
        {runtime::kKeypadSection, {runtime::kKeypadLayoutKey}},
        {runtime::kAuditSection, {runtime::kAuditOperatorKey}},
        {runtime::kPanelSection, {runtime::kPanelNameKey}},
    };
  }();
  return sections;
}

const KnownSection* knownSection(std::string_view name) {
  for (const KnownSection& s : knownSections())
    if (equalsIgnoringCase(s.name, name)) return &s;
  return nullptr;
}

// The names a misspelt section may have meant: the known ones, and the machine of the number
// it ends in ([Maschine2]: [Machine2]).
std::vector<std::string> sectionNamesNear(std::string_view name) {
  std::vector<std::string> names;
  for (const KnownSection& s : knownSections()) names.emplace_back(s.name);
  // For a name made only of digits find_last_not_of gives npos, and adding 1 wraps to 0, so the
  // whole name is taken as the number.
  const size_t digits = name.find_last_not_of("0123456789") + 1;
  if (digits < name.size())
    names.push_back(kMachineSectionPrefix + std::string(name.substr(digits)));
  return names;
}

// "a, b and c".
std::string listed(const std::vector<std::string>& names) {
  std::string out;
  for (size_t i = 0; i < names.size(); ++i)
    out += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  return out;
}

bool isBooleanWord(std::string_view value) {
  return equalsIgnoringCase(value, "TRUE") || equalsIgnoringCase(value, "FALSE");
}

// What a value of the sections besides the screen's own must be: the message for a value the
// panel cannot take; nullopt when it takes it (or the key is no key of these).
std::optional<std::string> valueProblem(std::string_view section, std::string_view key,
                                        std::string_view value) {
  // Trimmed because entry() reports outer blanks itself; a value is judged here only by its
  // content.
  const std::string_view v = trimBlanks(value);
  if (equalsIgnoringCase(section, kPasswordsSection)) {
    if (equalsIgnoringCase(key, kMinLengthKey) && !minLengthOf(v))
      return "MinLength must be a whole number from 0 to 10 (the longest password): the policy "
             "reads no least length";
    if ((equalsIgnoringCase(key, kDistinctKey) || equalsIgnoringCase(key, kConfirmKey)) &&
        !isBooleanWord(v))
      return std::string(key) + " must be TRUE or FALSE: it reads as FALSE";
  }
  if (equalsIgnoringCase(section, runtime::kKeypadSection) &&
      equalsIgnoringCase(key, runtime::kKeypadLayoutKey) && !runtime::keypadLayoutNamed(v))
    return "Layout must be full or numeric: the keypad takes the full layout";
  if (equalsIgnoringCase(section, runtime::kAuditSection) &&
      equalsIgnoringCase(key, runtime::kAuditOperatorKey)) {
    if (v.empty()) return "Operator names no variable: the audit records no operator";
    if (runtime::isPasswordVariable(v))
      return "Operator names a password: the audit records no operator, never a password";
  }
  return std::nullopt;
}

// Takes the lines of one file one after the other. What a line means depends on the lines before
// it, so they must come in file order and each Lint serves a single file.
class Lint {
 public:
  explicit Lint(const std::string& file) : file_(file) {}

  void line(int number, const std::string& text) {
    // Set before anything else, because the findings and the maps of names seen take their line
    // number from here.
    number_ = number;
    const IniLine z = ini::classifyLine(text);
    switch (z.kind) {
      case IniLine::Kind::Ignored:
        ignored(text);
        break;
      case IniLine::Kind::Section:
        section(text, z.name);
        break;
      case IniLine::Kind::Entry:
        entry(text, z.name, z.value);
        break;
    }
  }
  Findings findings;

 private:
  void add(std::string message) { findings.push_back({file_, number_, std::move(message)}); }
  void add(Finding finding) { findings.push_back(std::move(finding)); }

  void ignored(const std::string& text) {
    // Blank lines and plain comments are meant to be dropped. A comment with a '[' goes on to the
    // messages below, since closing that bracket would turn it into a section.
    if (trimBlanks(text).empty() || (isComment(text) && text.find('[') == std::string::npos))
      return;
    const size_t open = text.find('[');
    if (open == std::string::npos)
      add("line is dropped: it is neither a section nor an entry (no '=')");
    else if (text.find('=', open) != std::string::npos)
      add("line is dropped: its '=' comes after a '[' and no ']' closes it");
    else
      add("line is dropped: '[' without a closing ']'");
  }

  void section(const std::string& text, std::string_view name) {
    // A copy, because the name must last for the entries on the following lines.
    current_ = std::string(name);
    inSection_ = true;
    // Repeated keys are counted within one section; F1 may stand in every machine's section.
    keys_.clear();
    const size_t open = text.find('[');
    // This relies on the line having been classified as a section, so that both brackets are
    // there.
    const size_t close = text.find(']', open + 1);
    const std::string_view before = trimBlanks(std::string_view(text).substr(0, open));
    const std::string_view after = trimBlanks(std::string_view(text).substr(close + 1));
    // Asked first, since the ';' or '#' would otherwise count as text outside the brackets.
    if (isComment(text))
      add("comment is read as the section [" + current_ + "]");
    else if (!before.empty() || !after.empty())
      add(std::string(after.find('=') != std::string_view::npos ? "entry after ']' is dropped"
                                                                : "text outside the brackets "
                                                                  "is ignored") +
          ": the line is read as the section [" + current_ + "]");
    // At most one finding comes from this chain: [Machine 2] is reported for its blank,
    // [Machine02] for its leading zero, and only then is a name looked up among the known ones.
    if (name.find_first_of(" \t") != std::string_view::npos)
      add("blanks inside the brackets: the section is read as [" + current_ +
          "], a lookup without the blanks does not find it");
    else if (upperCase(name).starts_with(upperCase(kMachineSectionPrefix)) && !machineOf(name))
      add("section [" + current_ +
          "] is never read: machines are named Machine and the number, without leading zeros");
    else if (!isComment(text) && !machineOf(name) && !knownSection(name))
      add(unknownName(file_, number_, "unknown-section", "section", name, sectionNamesNear(name),
                      "[%]"));
    const std::string upper = upperCase(name);
    // emplace leaves an existing entry alone, so the map keeps the line of the first section of
    // that name, the one the message points to.
    auto [it, fresh] = sections_.emplace(upper, number_);
    if (!fresh)
      add("section [" + current_ + "] again: only the one on line " + std::to_string(it->second) +
          " is read");
    // Entries of a repeated section are not read by the panel, so entry() skips the checks of
    // their names and values.
    firstOfName_ = fresh;
    machine_ = machineOf(name);
    if (fresh && machine_) keyCodes(*machine_);
  }

  void entry(const std::string& text, std::string_view key, std::string_view value) {
    if (isComment(text)) add("comment holds '=' and is read as the entry " + quoted(key));
    if (!inSection_) {
      add("entry " + quoted(key) + " stands before the first section and is never read");
      return;
    }
    if (hasOuterBlanks(key))
      add("blanks around the key: it is read as " + quoted(key) + " and not found without them");
    if (hasOuterBlanks(value)) add("blanks around the value: it is read as " + quoted(value));
    // The key is stored with its blanks, as a lookup sees it: "F1" and "F1 " are two keys, "f1"
    // and "F1" are one.
    auto [it, fresh] = keys_.emplace(upperCase(key), number_);
    if (!fresh)
      add("key " + quoted(key) + " again in [" + current_ + "]: only the one on line " +
          std::to_string(it->second) + " is read");
    // The checks above concern how the line is written and apply in repeated sections too; those
    // below matter only where the panel reads the entry.
    if (!firstOfName_) return;
    // Blanks around the key already have their finding, so the name is judged without them.
    const std::string_view bare = trimBlanks(key);
    if (keyedSection(current_) && !keyInRange(bare) && !isComment(text))
      add("key " + quoted(key) + " is never read: the keys are F1 to F10");
    const KnownSection* known = knownSection(current_);
    // The footer is a known section too, but its keys were checked by range just above; without
    // this exclusion a wrong one would be reported twice.
    if (known && !keyedSection(current_) && !isComment(text) &&
        std::none_of(known->keys.begin(), known->keys.end(),
                     [&](const std::string& k) { return equalsIgnoringCase(k, bare); })) {
      Finding f = unknownName(file_, number_, "unknown-key", "key", bare, known->keys);
      f.message += ": [" + std::string(known->name) + "] has " + listed(known->keys);
      add(std::move(f));
    }
    if (auto problem = valueProblem(current_, bare, value)) add(*problem);
    // Here the key and value keep their blanks: a key with blanks is not found anyway, and a value
    // " TRUE" really reads as false. Footer values are not judged, since machine_ is empty there.
    if (machine_ && keyInRange(key) && !equalsIgnoringCase(value, "TRUE") &&
        !equalsIgnoringCase(value, "FALSE"))
      add("value " + quoted(value) +
          " reads as false: only TRUE, in any letter case, puts a key "
          "in use");
  }

  // The footer key codes are machine * 100 + 1000 + key in 16-bit arithmetic.
  void keyCodes(int machine) {
    // Worked out in 32 bits so that the result can be compared with the 16-bit limits. Machine 317
    // reaches 32711 and fits, 318 reaches 32811 and does not; downwards -337 starts at -32699 and
    // fits, -338 at -32799 and does not.
    const int32_t lowest = machine * 100 + 1000 + kFirstKey;
    const int32_t highest = machine * 100 + 1000 + 11;
    if (lowest < INT16_MIN || highest > INT16_MAX)
      add("machine " + std::to_string(machine) +
          " gives footer key codes outside -32768 to 32767: the screen cannot set them");
  }

  // A reference, so the file name must outlive the Lint.
  const std::string& file_;
  int number_ = 0;
  std::string current_;
  bool inSection_ = false;
  bool firstOfName_ = false;
  std::optional<int> machine_;
  // Upper-case names with the line of their first appearance: sections_ for the whole file, keys_
  // for the current section only.
  std::map<std::string, int> sections_, keys_;
};

}  // namespace

// An empty result has two meanings, that the panel reads the section or that no known name is
// near; a caller that must tell them apart has to ask machineOf and knownSection.
std::string meantSection(std::string_view name) {
  if (machineOf(name) || knownSection(name)) return "";
  // [Machine1 ] is named for its blanks; it is the section it stands for.
  const std::string_view bare = trimBlanks(name);
  if (machineOf(bare) || knownSection(bare)) return std::string(bare);
  return nearestName(name, sectionNamesNear(name));
}

Findings lintDisplayConfig(const std::vector<std::string>& lines, const std::string& file) {
  Lint lint(file);
  int number = 0;
  for (const std::string& text : lines) lint.line(++number, text);
  // findings is a member and would be copied without the move; the Lint ends here anyway.
  return std::move(lint.findings);
}

}  // namespace orlenta::check
