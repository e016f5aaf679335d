/*
 * Converts text between Windows-1252 bytes and UTF-8, one Unicode character at a time. Towards
 * UTF-8, each byte is looked up as a character and then encoded; on the way back, each character
 * is decoded and its byte looked up, and a single failure in either step rejects the whole text.
 * Pure ASCII is the same in both encodings, so it is copied without conversion. No state is kept
 * between calls.
 */
#include "base/cp1252.h"

#include <array>
#include <cstdint>

namespace orlenta::runtime {

namespace {

// 0x80 to 0x9F; the rest of the code page equals Latin-1.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The next character of UTF-8 text, or nullopt for an invalid sequence.
std::optional<char32_t> nextCharacter(std::string_view text, size_t& pos) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  size_t length = 0;
  char32_t c = 0;
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  // The high bits of the lead byte give the length, the low bits the first part of the character:
  // 0xE2 is 1110 0010, so three bytes starting with the value 2. A continuation byte in the lead
  // position, such as 0x80, fits no pattern and is refused.
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    c = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    c = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    c = lead & 0x07;
  } else {
    return std::nullopt;
  }
  // This must come before the loop, which would otherwise read past the end of a sequence that is
  // cut short.
  if (pos + length > text.size()) return std::nullopt;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (byte(pos + i) & 0x3F);
  }
  // Indexed by length: the smallest character that needs that many bytes. It refuses overlong
  // forms, such as C0 80, which decodes to 0 although two bytes must give at least 0x80.
  constexpr std::array<char32_t, 5> kSmallest = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  pos += length;
  return c;
}

bool isAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

std::optional<unsigned char> cp1252Code(char32_t c) {
  // Characters 0x80 to 0x9F must go through the table: U+0081 is found at index 1 and gives 0x81,
  // but U+0080 is not in it, as byte 0x80 is the euro sign.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
  for (size_t i = 0; i < kHigh.size(); ++i)
    if (kHigh[i] == c) return static_cast<unsigned char>(0x80 + i);
  return std::nullopt;
}

char32_t cp1252Character(unsigned char code) {
  return code >= 0x80 && code < 0xA0 ? kHigh[code - 0x80] : code;
}

bool cp1252Printable(unsigned char code) {
  const char32_t c = cp1252Character(code);
  return (c >= 0x20 && c < 0x7F) || c >= 0xA0;
}

std::string cp1252ToUtf8(std::string_view bytes) {
  if (isAscii(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size());
  for (char b : bytes) appendUtf8(out, cp1252Character(static_cast<unsigned char>(b)));
  return out;
}

std::optional<std::string> utf8ToCp1252(std::string_view utf8) {
  if (isAscii(utf8)) return std::string(utf8);
  std::string out;
  out.reserve(utf8.size());
  for (size_t pos = 0; pos < utf8.size();) {
    const auto c = nextCharacter(utf8, pos);
    if (!c) return std::nullopt;
    const auto code = cp1252Code(*c);
    if (!code) return std::nullopt;
    out += static_cast<char>(*code);
  }
  return out;
}

bool isValidUtf8(std::string_view bytes) {
  for (size_t pos = 0; pos < bytes.size();)
    if (!nextCharacter(bytes, pos)) return false;
  return true;
}

std::string displayText(std::string_view bytes) {
  // Windows-1252 bytes that happen to form valid UTF-8 are taken as UTF-8.
  return isValidUtf8(bytes) ? std::string(bytes) : cp1252ToUtf8(bytes);
}

}  // namespace orlenta::runtime
