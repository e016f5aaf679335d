/*
 * Turns the lines of a language file into a map of texts and answers lookups from it.
 * LanguageTexts::read joins the lines and hands them to parse, which fills the map; text looks a
 * key up there, and shown falls back to the built-in text. The two free functions lead from the
 * language variable to a file name.
 */
#include "runtime/files/language_texts.h"

#include "base/failure.h"
#include "base/line_splitter.h"
#include "base/text.h"
#include "base/text_keys.h"
#include "runtime/files/panel_folder.h"

namespace orlenta::runtime {

LanguageTexts LanguageTexts::read(FileStore& files, const std::string& path) {
  auto reader = files.openForReading(path);
  if (!reader) return {};
  std::string text, line;
  while (reader->readLine(line)) text += line + "\n";
  return parse(text);
}

LanguageTexts LanguageTexts::parse(std::string_view text) {
  LanguageTexts texts;
  LineSplitter lines(withoutByteOrderMark(text));
  std::string line, group;
  while (lines.next(line)) {
    const std::string_view trimmed = trimBlanks(line);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#') continue;
    // A lone "[" fails the second test, so the length is at least 2 here and the subtraction
    // cannot wrap.
    if (trimmed.front() == '[' && trimmed.back() == ']') {
      group = upperCase(trimBlanks(trimmed.substr(1, trimmed.size() - 2)));
      continue;
    }
    const size_t eq = trimmed.find('=');
    // Lines ahead of the first section, or under an empty "[]", have no group and are dropped.
    if (eq == std::string_view::npos || group.empty()) continue;
    const std::string key = group + "." + std::string(trimBlanks(trimmed.substr(0, eq)));
    // The first of two equal keys wins, and only the first "=" splits: "1=a=b" gives "a=b".
    texts.texts_.emplace(key, std::string(trimBlanks(trimmed.substr(eq + 1))));
  }
  return texts;
}

std::optional<std::string> LanguageTexts::text(std::string_view key) const {
  if (!key.empty() && key.front() == '@') key.remove_prefix(1);
  auto it = texts_.find(upperCase(trimBlanks(key)));
  if (it == texts_.end()) return std::nullopt;
  return it->second;
}

std::string LanguageTexts::shown(std::string_view key) const {
  auto t = text(key);
  return t && !t->empty() ? *t : texts::builtInText(key);
}

std::string languageCode(const Variant* value) {
  if (value == nullptr) return "de";
  try {
    const std::string code = toText(*value);
    return code.empty() ? "de" : code;
  } catch (const Failure&) {
    return "de";
  }
}

std::string languageFile(const std::string& code) {
  return std::string(kLanguageFolder) + code + ".ini";
}

}  // namespace orlenta::runtime
