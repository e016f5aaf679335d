#pragma once
// How a line of an INI file is classified when it is read, and which names and values can be
// written so that they read back as the same section or entry.
//
// A line whose first "=" comes before its first "[" is an entry line, whatever follows: a
// value may hold brackets ("Word=a[b]c" is the entry Word with the value a[b]c), so a saved
// password never turns into a section. Otherwise a line with a "[" and a "]" after it is a
// section line named by the text between them; every other line is ignored.

#include <string_view>

namespace orlenta::ini {

struct IniLine {
  enum class Kind { Ignored, Section, Entry };
  Kind kind = Kind::Ignored;
  std::string_view name;   // the section name, or the key
  std::string_view value;  // the value of an entry
};

// Inline: it runs for every line of every file read.
inline IniLine classifyLine(std::string_view line) {
  // Only the first "=" or "[" decides, so the scan stops there: after the key, for an entry.
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '=') return {IniLine::Kind::Entry, line.substr(0, i), line.substr(i + 1)};
    if (line[i] != '[') continue;
    // A loop, not find: a section name is a few bytes long.
    for (size_t close = i + 1; close < line.size(); ++close)
      if (line[close] == ']')
        return {IniLine::Kind::Section, line.substr(i + 1, close - i - 1), {}};
    return {};
  }
  return {};
}

// What OutputIni accepts: a line break would inject lines into the file, a "]" would cut a
// section name short, and a "=" or "[" in a key would make its line read back differently.
bool writableSectionName(std::string_view name);
bool writableKey(std::string_view key);
bool writableValue(std::string_view value);

}  // namespace orlenta::ini
