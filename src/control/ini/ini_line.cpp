#include "control/ini/ini_line.h"

namespace orlenta::ini {

namespace {

// One comparison a byte: find_first_of would search the refused bytes once for every byte.
template <char... Refused>
bool without(std::string_view text) {
  for (const char c : text)
    if (((c == Refused) || ...)) return false;
  return true;
}

}  // namespace

bool writableValue(std::string_view value) {
  return without<'\r', '\n'>(value);
}

bool writableSectionName(std::string_view name) {
  return without<'\r', '\n', ']'>(name);
}

bool writableKey(std::string_view key) {
  return without<'\r', '\n', '=', '['>(key);
}

}  // namespace orlenta::ini
