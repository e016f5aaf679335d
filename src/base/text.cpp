/*
 * Trims and compares text without copying it; only the string form of upperCase builds a new one.
 */
#include "base/text.h"

namespace orlenta {

std::string_view trimBlanks(std::string_view text) {
  // Only the space is a blank here, so a leading tab stays in the text.
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::string upperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = upperCase(c);
  return out;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (upperCase(a[i]) != upperCase(b[i])) return false;
  return true;
}

}  // namespace orlenta
