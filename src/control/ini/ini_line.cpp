#include "control/ini/ini_line.h"

namespace orlenta::ini {

IniLine classifyLine(std::string_view line) {
  // Only the first "=" or "[" decides, so the scan stops there: after the key, for an entry.
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '=') return {IniLine::Kind::Entry, line.substr(0, i), line.substr(i + 1)};
    if (line[i] != '[') continue;
    const size_t close = line.find(']', i + 1);
    if (close == std::string_view::npos) return {};
    return {IniLine::Kind::Section, line.substr(i + 1, close - i - 1), {}};
  }
  return {};
}

bool writableValue(std::string_view value) {
  return value.find_first_of("\r\n") == std::string_view::npos;
}

bool writableSectionName(std::string_view name) {
  return name.find_first_of("\r\n]") == std::string_view::npos;
}

bool writableKey(std::string_view key) {
  return key.find_first_of("\r\n=[") == std::string_view::npos;
}

}  // namespace orlenta::ini
