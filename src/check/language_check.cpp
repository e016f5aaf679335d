#include "check/language_check.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <vector>

#include "base/cp1252.h"
#include "base/failure.h"
#include "base/text.h"
#include "check/folder_files.h"
#include "control/editing/password_policy.h"
#include "control/settings/settings.h"
#include "model/keypad_model.h"
#include "runtime/controller/modbus_variables.h"
#include "runtime/files/disk_files.h"
#include "runtime/files/language_texts.h"

namespace orlenta::check {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> languageFiles(const std::string& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() > 4 && upperCase(name.substr(name.size() - 4)) == ".INI" &&
        it->is_regular_file(ec))
      out.push_back(it->path().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Every text a part of the panel takes from a language file, "Group.N": the screen's captions
// and messages, the boxes of a failed save and of levels not read, the password policy's, the
// keypad's title, the header's and the controller's.
const std::vector<std::string>& knownTexts() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> k;
    for (const char* key : kScreenTexts) k.emplace_back(key[0] == '@' ? key + 1 : key);
    k.insert(k.end(), {runtime::kNotSavedText, kNotReadText, runtime::kKeypadTitleText,
                       runtime::kHeaderTitleText, runtime::kHeaderMachineText});
    for (PolicyText t :
         {PolicyText::TooShort, PolicyText::NotDistinct, PolicyText::Repeat, PolicyText::Mismatch})
      k.push_back(policyTextKey(t));
    k.insert(k.end(), {runtime::kControllerNotSavedText, runtime::kControllerOverwroteText,
                       runtime::kControllerOfflineText, runtime::kControllerReadingText,
                       runtime::kControllerMovedText, runtime::kControllerUnreadText});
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
  std::vector<std::string> misspeltGroups;  // "[GROUP]"
  std::vector<std::string> meantTexts;      // "GROUP.N"
  std::map<std::string, int> groupLines;    // upper-cased
};

LanguageLint lintLanguageFile(const std::vector<std::string>& lines, const std::string& file,
                              const runtime::LanguageTexts& texts, Findings& out) {
  LanguageLint lint;
  const std::vector<std::string> groups = knownGroups();
  std::string group;
  bool known = false, encodingNamed = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int n = static_cast<int>(i + 1);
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
      lint.groupLines.emplace(upperCase(group), n);
      if (known) continue;
      Finding f = unknownName(file, n, "unknown-section", "section", group, groups, "[%]");
      if (!f.suggestion.empty()) lint.misspeltGroups.push_back(upperCase(f.suggestion));
      out.push_back(std::move(f));
      continue;
    }
    const size_t eq = t.find('=');
    if (eq == std::string_view::npos || !known) continue;
    const std::string_view number = trimBlanks(t.substr(0, eq));
    const std::vector<std::string> numbers = knownNumbers(group);
    if (std::any_of(numbers.begin(), numbers.end(),
                    [&](const std::string& k) { return k == number; }))
      continue;
    // The text meant is one the file lacks, as a rule: those come first.
    std::vector<std::string> lacking;
    for (const std::string& k : numbers)
      if (!texts.text(group + "." + k)) lacking.push_back(k);
    Finding f = unknownName(file, n, "unknown-key", "text", number, lacking, group + ".%");
    if (f.suggestion.empty())
      f = unknownName(file, n, "unknown-key", "text", number, numbers, group + ".%");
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

// The screen's texts the file lacks, each at its group's line; none for a misspelt group, whose
// finding is the one.
void missingTexts(const runtime::LanguageTexts& texts, const LanguageLint& lint,
                  const std::string& file, Findings& out) {
  auto place = [&](std::string_view key) -> int {
    std::string group = upperCase(key.substr(key.front() == '@' ? 1 : 0));
    group = group.substr(0, group.find('.'));
    const auto it = lint.groupLines.find(group);
    return it == lint.groupLines.end() ? 0 : it->second;
  };
  auto misspelt = [&](std::string_view key) {
    std::string group = upperCase(key.substr(key.front() == '@' ? 1 : 0));
    group = group.substr(0, group.find('.'));
    const std::string text = upperCase(key.substr(key.front() == '@' ? 1 : 0));
    return std::find(lint.misspeltGroups.begin(), lint.misspeltGroups.end(), "[" + group + "]") !=
               lint.misspeltGroups.end() ||
           std::find(lint.meantTexts.begin(), lint.meantTexts.end(), text) != lint.meantTexts.end();
  };
  for (const char* key : kScreenTexts)
    if (!texts.text(key) && !misspelt(key))
      out.push_back({file, place(key), std::string("no text for ") + key});
  // Folders made before the failed-save box had a text of their own still work: the box
  // then shows the panel's built-in text.
  if (!texts.text(runtime::kNotSavedText) && !misspelt(runtime::kNotSavedText))
    out.push_back({file, place(runtime::kNotSavedText),
                   std::string("no text for ") + runtime::kNotSavedText +
                       ": the failed-save box shows the built-in text \"" +
                       runtime::kNotSavedFallback + "\"",
                   Severity::Warning});
}

}  // namespace

void checkLanguages(const runtime::PanelFolder& folder, const runtime::VariableMap& variables,
                    Findings& out) {
  const std::string dir = *folder.resolve(runtime::kLanguageFolder);
  const std::vector<std::string> files = languageFiles(dir);
  if (files.empty()) {
    out.push_back({shown(folder, dir), 0,
                   "no language files: the screen shows its text keys instead of texts"});
    return;
  }
  runtime::DiskFiles disk(folder.root());
  for (const std::string& path : files) {
    const std::string file = shown(folder, path);
    runtime::LanguageTexts texts;
    LanguageLint lint;
    try {
      texts = runtime::LanguageTexts::read(disk, path);
      if (auto lines = readLines(folder, path)) lint = lintLanguageFile(*lines, file, texts, out);
    } catch (const Failure& f) {
      out.push_back({file, 0, "language file cannot be read: " + f.description()});
      continue;
    }
    missingTexts(texts, lint, file, out);
  }
  startLanguage(folder, variables, out);
}

}  // namespace orlenta::check
