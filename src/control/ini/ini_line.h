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

// How a line reads, given where its first "=" or "[" stands (npos: neither is in it). A reader
// that finds that place faster than a loop over the bytes gives it here; everyone else calls
// classifyLine.
inline IniLine classifyAt(std::string_view line, size_t firstMark) {
  if (firstMark == std::string_view::npos) return {};
  if (line[firstMark] == '=')
    return {IniLine::Kind::Entry, line.substr(0, firstMark), line.substr(firstMark + 1)};
  const size_t close = line.find(']', firstMark + 1);
  if (close == std::string_view::npos) return {};
  return {IniLine::Kind::Section, line.substr(firstMark + 1, close - firstMark - 1), {}};
}

inline IniLine classifyLine(std::string_view line) {
  // Only the first "=" or "[" decides, so the scan stops there: after the key, for an entry.
  for (size_t i = 0; i < line.size(); ++i)
    if (line[i] == '=' || line[i] == '[') return classifyAt(line, i);
  return {};
}

// What OutputIni accepts: a line break would inject lines into the file, a "]" would cut a
// section name short, and a "=" or "[" in a key would make its line read back differently.
bool writableSectionName(std::string_view name);
bool writableKey(std::string_view key);
bool writableValue(std::string_view value);

}  // namespace orlenta::ini
