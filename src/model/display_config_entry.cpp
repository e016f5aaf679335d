/*
 * Scans the text line by line on each call, keeping nothing between calls. A matching section
 * header opens the search for the key, and the next header of any name closes it with nullopt.
 */
#include "model/display_config_entry.h"

#include "base/text.h"
#include "control/ini/ini_line.h"

namespace orlenta::runtime {

namespace {

// Both sides are trimmed and upper-cased, so " keypad " matches "Keypad".
bool sameName(std::string_view a, std::string_view b) {
  return upperCase(std::string(trimBlanks(a))) == upperCase(std::string(trimBlanks(b)));
}

}  // namespace

std::optional<std::string> displayConfigEntry(std::string_view text, std::string_view section,
                                              std::string_view key) {
  bool inSection = false, sectionSeen = false;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // Files with CR LF line ends read the same as those with LF alone.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // After the last line end is the text size, so start passes it and the loop stops.
    start = end + 1;
    const ini::IniLine l = ini::classifyLine(line);
    if (l.kind == ini::IniLine::Kind::Section) {
      // Only the first section of a name counts.
      if (inSection) return std::nullopt;
      inSection = !sectionSeen && sameName(l.name, section);
      sectionSeen = sectionSeen || inSection;
    } else if (l.kind == ini::IniLine::Kind::Entry && inSection && sameName(l.name, key)) {
      return std::string(trimBlanks(l.value));
    }
  }
  return std::nullopt;
}

}  // namespace orlenta::runtime
