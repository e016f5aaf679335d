#pragma once
// Text helpers in the panel's single-byte code page: upper-casing and comparison touch only
// ASCII letters and leave every other byte as it is.

#include <string>
#include <string_view>

namespace orlenta {

inline char upperCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
std::string_view trimBlanks(std::string_view text);
std::string upperCase(std::string_view text);
bool equalsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace orlenta
