/*
 * Sorts a line into entry, section or neither, and checks that texts to be written would not break
 * that reading.
 */
#include "ini/ini_line.h"

namespace orlenta::ini {

// The parts returned are views into line and live no longer than its text.
IniZeile classifyLine(std::string_view line) {
  const size_t equals = line.find('=');
  const size_t open = line.find('[');
  // Without a '[' open is npos, the largest value, so any '=' wins. "a=[x]" is an entry, "[a=b]"
  // the section "a=b".
  if (equals != std::string_view::npos && equals < open)
    return {IniZeile::Art::Eintrag, line.substr(0, equals), line.substr(equals + 1)};
  if (open != std::string_view::npos) {
    const size_t close = line.find(']', open + 1);
    if (close != std::string_view::npos)
      return {IniZeile::Art::Sektion, line.substr(open + 1, close - open - 1), {}};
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
