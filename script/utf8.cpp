/*
 * Decodes UTF-8 strictly and makes any bytes printable. decodeUtf8() rejects the whole input at
 * the first malformed sequence, and displayText() uses that verdict to choose between keeping the
 * bytes and re-encoding each one as a Latin-1 character.
 */
#include "script/utf8.h"

namespace orlenta::script {

namespace {

// The number of bytes of the sequence a lead byte begins, 0 for no lead byte.
int sequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  // 0xC0 and 0xC1 could begin only overlong forms, so two-byte sequences need no overlong check
  // later.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// 0xFC, for example, becomes the bytes C3 BC.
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

}  // namespace

std::optional<std::u32string> decodeUtf8(std::string_view bytes) {
  std::u32string out;
  for (size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    const int n = sequenceLength(lead);
    if (n == 0 || i + static_cast<size_t>(n) > bytes.size()) return std::nullopt;
    // The mask keeps the payload of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four. E2 82 AC gives 2, then 0x82, then 0x20AC.
    char32_t c = n == 1 ? lead : lead & (0xFF >> (n + 1));
    for (int k = 1; k < n; ++k) {
      const auto b = static_cast<unsigned char>(bytes[i + static_cast<size_t>(k)]);
      if ((b & 0xC0) != 0x80) return std::nullopt;
      c = (c << 6) | (b & 0x3F);
    }
    const bool overlong = (n == 3 && c < 0x800) || (n == 4 && c < 0x10000);
    if (overlong || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return std::nullopt;
    out += c;
    i += static_cast<size_t>(n);
  }
  return out;
}

std::string displayText(std::string_view bytes) {
  if (decodeUtf8(bytes)) return std::string(bytes);
  std::string out;
  // Without the cast a negative char would turn into a huge code point.
  for (char b : bytes) appendUtf8(out, static_cast<unsigned char>(b));
  return out;
}

}  // namespace orlenta::script
