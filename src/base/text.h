#pragma once
// Text helpers in the panel's single-byte code page: upper-casing and comparison touch only
// ASCII letters and leave every other byte as it is.

#include <span>
#include <string>
#include <string_view>

namespace orlenta {

inline char upperCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
std::string_view trimBlanks(std::string_view text);
std::string upperCase(std::string_view text);
bool equalsIgnoringCase(std::string_view a, std::string_view b);

// The UTF-8 byte order mark an editor may put at the start of a text file, and the text
// without it: the panel's readers take a file with or without one alike.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
std::string_view withoutByteOrderMark(std::string_view text);

// The name of `known` nearest to `name` when it is near enough to be a slip of the keyboard
// (a letter left out, added, changed, or two swapped; letter case aside): one slip in a short
// name, two in a name of eight letters or more; or the one known name it is the start of, cut
// short ("Int" for Integer). Empty when none is that near.
std::string nearestName(std::string_view name, std::span<const std::string> known);

}  // namespace orlenta
