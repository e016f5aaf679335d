#pragma once
// How the tables' index sees a name: its hash, the same for every spelling of it in another
// letter case, and its upper-case form, both made eight bytes at a time in one pass.

#include <cstdint>
#include <string>
#include <string_view>

namespace orlenta::ini {

// The 0x20 bit of each byte is left out, which joins every ASCII letter with its other case
// (and a few other pairs of bytes, which the comparison of the names then tells apart).
uint64_t foldedHash(std::string_view name, uint64_t seed);

// `out` becomes the name with a to z in upper case, every other byte as it is (upperCase in
// base/text.h); returns foldedHash(name, seed). Keeps the storage `out` has.
uint64_t assignUpperHashed(std::string& out, std::string_view name, uint64_t seed);

// `out` becomes the text, as assign does it, but for the short texts of an INI file without a
// call of memcpy; keeps the storage `out` has.
void assignShort(std::string& out, std::string_view text);

}  // namespace orlenta::ini
