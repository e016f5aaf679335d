/*
 * Compares the files in the panel's language folder with the table of known texts, in both
 * directions. For each file, lintLanguageFile first looks for groups and numbers the table does
 * not have and records what they were probably meant to be. missingTexts then goes through the
 * table for texts the file lacks, and uses that record to leave out those a misspelling already
 * explains. TextUses, built once per run, limits this second pass to the features the folder turns
 * on. The start language is examined last, after the files.
 */
#include "check/language_check.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <vector>

#include "base/cp1252.h"
#include "base/failure.h"
#include "base/text.h"
#include "base/text_keys.h"
#include "check/folder_files.h"
#include "control/editing/password_policy.h"
#include "control/settings/settings.h"
#include "model/keypad_model.h"
#include "runtime/controller/modbus_map.h"
#include "runtime/controller/modbus_variables.h"
#include "runtime/files/disk_files.h"
#include "runtime/files/language_texts.h"

namespace orlenta::check {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> languageFiles(const std::string& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  // A folder that cannot be opened leaves the iterator at its end, so the result is empty and no
  // exception is thrown. The extension matches in upper or lower case, and a file named just
  // ".ini" is passed over.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() > 4 && upperCase(name.substr(name.size() - 4)) == ".INI" &&
        it->is_regular_file(ec))
      out.push_back(it->path().string());
  }
  // Directory order is unspecified; sorting makes the order of the checks repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

// Every text a part of the panel takes from a language file, "Group.N".
const std::vector<std::string>& knownTexts() {
  // Built on the first call and kept for the life of the program. A leading "@" in the table is
  // dropped, so "@Group.4" is listed as "Group.4".
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> k;
    for (const texts::TextKey& row : texts::kTextKeys)
      k.emplace_back(row.key[0] == '@' ? row.key + 1 : row.key);
    return k;
  }();
  return keys;
}

// The groups of the known texts, and the numbers of one group.
std::vector<std::string> knownGroups() {
  std::vector<std::string> groups;
  for (const std::string& key : knownTexts()) {
    const std::string group = key.substr(0, key.find('.'));
    if (std::find(groups.begin(), groups.end(), group) == groups.end()) groups.push_back(group);
  }
  return groups;
}
// Gives the part after the first dot, as text: "Group.12" yields "12".
std::vector<std::string> knownNumbers(std::string_view group) {
  std::vector<std::string> numbers;
  for (const std::string& key : knownTexts())
    if (equalsIgnoringCase(key.substr(0, key.find('.')), group))
      numbers.push_back(key.substr(key.find('.') + 1));
  return numbers;
}

// What the file's lines hold that the panel never reads (a group or a number it has no text
// for, a line that is not UTF-8), read as LanguageTexts reads them; the groups misspelt, whose
// missing texts are then no findings of their own.
struct LanguageLint {
  // Kept in brackets because the suggestion for an unknown section is written that way;
  // missingTexts builds the same form to look a group up.
  std::vector<std::string> misspeltGroups;  // "[GROUP]"
  std::vector<std::string> meantTexts;      // "GROUP.N"
  std::map<std::string, int> groupLines;    // upper-cased
};

// `texts` must be the same file already parsed: it tells which numbers are still lacking when a
// suggestion is chosen.
LanguageLint lintLanguageFile(const std::vector<std::string>& lines, const std::string& file,
                              const runtime::LanguageTexts& texts, Findings& out) {
  LanguageLint lint;
  const std::vector<std::string> groups = knownGroups();
  std::string group;
  bool known = false, encodingNamed = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int n = static_cast<int>(i + 1);
    // Named once per file, at the first such line; the line itself is still parsed below.
    if (!encodingNamed && !runtime::isValidUtf8(lines[i])) {
      encodingNamed = true;
      out.push_back(
          {file, n,
           "the line is not UTF-8 (saved as Windows-1252?): the screen shows \xEF\xBF\xBD for "
           "its letters; convert the file: iconv -f WINDOWS-1252 -t UTF-8 " +
               file + " > " + file + ".new, then mv it over " + file,
           Severity::Error, "not-utf8"});
    }
    const std::string_view t = trimBlanks(lines[i]);
    if (t.empty() || t.front() == ';' || t.front() == '#') continue;
    if (t.front() == '[' && t.back() == ']') {
      group = std::string(trimBlanks(t.substr(1, t.size() - 2)));
      known = std::any_of(groups.begin(), groups.end(),
                          [&](const std::string& g) { return equalsIgnoringCase(g, group); });
      // emplace keeps the first line when a group's header is repeated.
      lint.groupLines.emplace(upperCase(group), n);
      if (known) continue;
      Finding f = unknownName(file, n, "unknown-section", "section", group, groups, "[%]");
      if (!f.suggestion.empty()) lint.misspeltGroups.push_back(upperCase(f.suggestion));
      out.push_back(std::move(f));
      continue;
    }
    const size_t eq = t.find('=');
    // Entries under an unknown header, or before the first header, are passed over, so a misspelt
    // header with twenty texts below it gives one finding and not twenty-one.
    if (eq == std::string_view::npos || !known) continue;
    const std::string_view number = trimBlanks(t.substr(0, eq));
    const std::vector<std::string> numbers = knownNumbers(group);
    // Numbers are compared as text, so "07" does not match "7".
    if (std::any_of(numbers.begin(), numbers.end(),
                    [&](const std::string& k) { return k == number; }))
      continue;
    // The text meant is one the file lacks, as a rule: those come first.
    std::vector<std::string> lacking;
    for (const std::string& k : numbers)
      if (!texts.text(group + "." + k)) lacking.push_back(k);
    Finding f = unknownName(file, n, "unknown-key", "text", number, lacking, group + ".%");
    // With nothing near among the lacking numbers, the whole group is tried, which may suggest a
    // text the file already has.
    if (f.suggestion.empty())
      f = unknownName(file, n, "unknown-key", "text", number, numbers, group + ".%");
    // Recorded so that missingTexts does not name the meant text a second time as missing.
    if (!f.suggestion.empty()) lint.meantTexts.push_back(upperCase(f.suggestion));
    out.push_back(std::move(f));
  }
  return lint;
}

void startLanguage(const runtime::PanelFolder& folder, const runtime::VariableMap& variables,
                   Findings& out) {
  const auto it = variables.find(runtime::hostvars::kSprache);
  const std::string code = runtime::languageCode(it == variables.end() ? nullptr : &it->second);
  auto path = folder.resolve(runtime::languageFile(code));
  if (!path || !isFile(folder, *path))
    out.push_back({path ? shown(folder, *path) : runtime::languageFile(code), 0,
                   "language '" + code + "', which the panel starts in, has no language file"});
}

// Which texts the folder's features show; the keypad where its variable turns it on or the
// display configuration lays it out (`--keypad` at start is no part of the folder).
class TextUses {
 public:
  TextUses(const runtime::PanelFolder& folder, const runtime::VariableMap& variables,
           const DisplayConfig& config) {
    const auto map = folder.resolve(runtime::kModbusMapFile);
    controller_ = map && isFile(folder, *map);
    const auto keypad = variables.find(runtime::kKeypadVariable);
    try {
      keypad_ = keypad != variables.end() && toBoolean(keypad->second) != 0;
    } catch (const Failure&) {
      // A setting that names no Boolean leaves the keypad off; the variable check names it.
    }
    // The section alone is enough: it turns the keypad on even where the variable is false or
    // names no Boolean.
    keypad_ = keypad_ || config.section("Keypad") != nullptr;
    auto entry = [&](const char* key) -> std::optional<std::string> {
      const ConfigEntry* e = config.find(kPasswordsSection, key);
      return e ? std::optional(e->value) : std::nullopt;
    };
    policy_ = passwordPolicyOf(entry("MinLength"), entry("Distinct"), entry("Confirm"));
  }

  bool shows(texts::Use use) const {
    switch (use) {
      case texts::Use::Screen:
        return true;
      case texts::Use::Controller:
        return controller_;
      case texts::Use::Keypad:
        return keypad_;
      case texts::Use::MinLength:
        return policy_.minLength > 0;
      case texts::Use::Distinct:
        return policy_.distinct;
      case texts::Use::Confirm:
        return policy_.confirm;
    }
    // Reached only by a value outside the cases above; its text then counts as shown.
    return true;
  }

 private:
  bool controller_ = false;
  bool keypad_ = false;
  PasswordPolicy policy_;
};

// The texts the folder's features show and the file lacks, each at its group's line; none for a
// misspelt group or text, whose finding is the one.
void missingTexts(const runtime::LanguageTexts& language, const TextUses& uses,
                  const LanguageLint& lint, const std::string& file, Findings& out) {
  auto group = [](std::string_view key) {
    std::string g = upperCase(key.substr(key.front() == '@' ? 1 : 0));
    return g.substr(0, g.find('.'));
  };
  auto place = [&](std::string_view key) -> int {
    const auto it = lint.groupLines.find(group(key));
    return it == lint.groupLines.end() ? 0 : it->second;
  };
  // True where the lint found a near miss for this text or its group. For "@Group.4" it looks for
  // "[GROUP]" and then for "GROUP.4", both upper-cased to match how the lint stored them.
  auto misspelt = [&](std::string_view key) {
    const std::string text = upperCase(key.substr(key.front() == '@' ? 1 : 0));
    return std::find(lint.misspeltGroups.begin(), lint.misspeltGroups.end(),
                     "[" + group(key) + "]") != lint.misspeltGroups.end() ||
           std::find(lint.meantTexts.begin(), lint.meantTexts.end(), text) != lint.meantTexts.end();
  };
  for (const texts::TextKey& row : texts::kTextKeys) {
    const auto text = language.text(row.key);
    // An empty text shows the built-in one, as a missing one does.
    if (!uses.shows(row.use) || (text && !text->empty()) || misspelt(row.key)) continue;
    // A required text is an error and changes the exit status; the others are warnings, which do
    // not.
    if (row.required)
      out.push_back({file, place(row.key), std::string("no text for ") + row.key});
    else
      out.push_back({file, place(row.key),
                     std::string("no text for ") + row.key + ": " + row.where +
                         " shows the built-in text \"" + row.builtIn + "\"",
                     Severity::Warning});
  }
}

}  // namespace

void checkLanguages(const runtime::PanelFolder& folder, const runtime::VariableMap& variables,
                    const DisplayConfig& config, Findings& out) {
  const std::string dir = *folder.resolve(runtime::kLanguageFolder);
  const std::vector<std::string> files = languageFiles(dir);
  if (files.empty()) {
    out.push_back({shown(folder, dir), 0,
                   "no language files: the screen shows its text keys instead of texts"});
    // Returning here leaves one finding for the cause, without a second one for the start
    // language's file.
    return;
  }
  runtime::DiskFiles disk(folder.root());
  const TextUses uses(folder, variables, config);
  for (const std::string& path : files) {
    const std::string file = shown(folder, path);
    runtime::LanguageTexts texts;
    LanguageLint lint;
    try {
      // Parsed before the lint, which asks `texts` what the file lacks. A Failure from either read
      // ends in the one finding below.
      texts = runtime::LanguageTexts::read(disk, path);
      if (auto lines = readLines(folder, path)) lint = lintLanguageFile(*lines, file, texts, out);
    } catch (const Failure& f) {
      out.push_back({file, 0, "language file cannot be read: " + f.description()});
      // Skips missingTexts, which would otherwise name text after text as lacking in a file that
      // could not be read.
      continue;
    }
    missingTexts(texts, uses, lint, file, out);
  }
  startLanguage(folder, variables, out);
}

}  // namespace orlenta::check
