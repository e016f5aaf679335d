#pragma once
// How the tables' index sees a name: its hash, the same for every spelling of it in another
// letter case, and its upper-case form, both made eight bytes at a time in one pass; and how
// the tables copy the short names and values of an INI file. Inline: they run for every line
// of every file read.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace orlenta::ini {

namespace names {

constexpr uint64_t kMix = 0xBF58476D1CE4E5B9ull;
constexpr uint64_t kFold = 0xDFDFDFDFDFDFDFDFull;

template <class Word>
inline Word littleEndian(Word w) {
  if constexpr (std::endian::native == std::endian::big) {
    if constexpr (sizeof w == 8) return __builtin_bswap64(w);
    return __builtin_bswap32(w);
  }
  return w;
}

template <class Word>
inline Word load(const char* p) {
  Word w;
  std::memcpy(&w, p, sizeof w);
  return littleEndian(w);
}

template <class Word>
inline void store(char* p, Word w) {
  w = littleEndian(w);
  std::memcpy(p, &w, sizeof w);
}

// The last 1 to 7 bytes of a name as one word, the first byte lowest, read without a loop:
// two loads that overlap, whose common bytes are the same.
inline uint64_t loadTail(const char* p, size_t n) {
  if (n >= 4)
    return load<uint32_t>(p) | static_cast<uint64_t>(load<uint32_t>(p + n - 4)) << (8 * (n - 4));
  return static_cast<uint64_t>(static_cast<unsigned char>(p[0])) |
         static_cast<uint64_t>(static_cast<unsigned char>(p[n / 2])) << (8 * (n / 2)) |
         static_cast<uint64_t>(static_cast<unsigned char>(p[n - 1])) << (8 * (n - 1));
}

inline void storeTail(char* p, size_t n, uint64_t w) {
  if (n >= 4) {
    store(p, static_cast<uint32_t>(w));
    store(p + n - 4, static_cast<uint32_t>(w >> (8 * (n - 4))));
    return;
  }
  p[0] = static_cast<char>(w);
  p[n / 2] = static_cast<char>(w >> (8 * (n / 2)));
  p[n - 1] = static_cast<char>(w >> (8 * (n - 1)));
}

// Eight bytes with a to z in upper case: a byte's low seven bits plus a constant set its top
// bit when it is at least "a", or above "z"; no sum carries into the next byte.
inline uint64_t upperCaseWord(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kTops = 0x8080808080808080ull;
  const uint64_t low = word & ~kTops;
  const uint64_t fromA = low + (0x80 - 'a') * kOnes;
  const uint64_t beyondZ = low + (0x80 - 'z' - 1) * kOnes;
  const uint64_t letters = fromA & ~beyondZ & ~word & kTops;
  return word ^ (letters >> 2);
}

inline uint64_t start(size_t size, uint64_t seed) {
  return seed ^ (size * 0x9E3779B97F4A7C15ull);
}

inline uint64_t mixIn(uint64_t h, uint64_t word) {
  h = (h ^ (word & kFold)) * kMix;
  return h ^ (h >> 31);
}

inline uint64_t finish(uint64_t h) {
  h *= 0x94D049BB133111EBull;
  return h ^ (h >> 29);
}

}  // namespace names

// The 0x20 bit of each byte is left out, which joins every ASCII letter with its other case
// (and a few other pairs of bytes, which the comparison of the names then tells apart).
inline uint64_t foldedHash(std::string_view name, uint64_t seed) {
  using namespace names;
  uint64_t h = start(name.size(), seed);
  const char* p = name.data();
  size_t left = name.size();
  for (; left >= 8; p += 8, left -= 8) h = mixIn(h, load<uint64_t>(p));
  if (left > 0) h = mixIn(h, loadTail(p, left));
  return finish(h);
}

// `out` becomes the name with a to z in upper case, every other byte as it is (upperCase in
// base/text.h); returns foldedHash(name, seed). Keeps the storage `out` has.
[[gnu::always_inline]] inline uint64_t assignUpperHashed(std::string& out, std::string_view name,
                                                         uint64_t seed) {
  using namespace names;
  // Of the same size as before as a rule (the same file read again): then nothing is filled.
  out.resize(name.size());
  uint64_t h = start(name.size(), seed);
  const char* from = name.data();
  char* to = out.data();
  size_t left = name.size();
  for (; left >= 8; from += 8, to += 8, left -= 8) {
    const uint64_t word = load<uint64_t>(from);
    h = mixIn(h, word);
    store(to, upperCaseWord(word));
  }
  if (left > 0) {
    const uint64_t word = loadTail(from, left);
    h = mixIn(h, word);
    storeTail(to, left, upperCaseWord(word));
  }
  return finish(h);
}

// `out` becomes the text, as assign does it, but for the short texts of an INI file without a
// call of memcpy; keeps the storage `out` has.
[[gnu::always_inline]] inline void assignShort(std::string& out, std::string_view text) {
  using namespace names;
  const size_t n = text.size();
  if (n > 32) {
    out.assign(text);
    return;
  }
  out.resize(n);
  const char* from = text.data();
  char* to = out.data();
  if (n >= 8) {
    for (size_t i = 0; i + 8 < n; i += 8) store(to + i, load<uint64_t>(from + i));
    store(to + n - 8, load<uint64_t>(from + n - 8));
  } else if (n > 0) {
    storeTail(to, n, loadTail(from, n));
  }
}

}  // namespace orlenta::ini
