/*
 * Turns the words of a script line into typed values and numbers. The form of a word is checked
 * first and only then is it converted, so what std::from_chars would accept beyond the script's
 * notation, such as inf, does not get through. A word of the right form that is out of range is
 * refused and not clipped. Every refusal is a Malformed with the word shortened by shown.
 */
#include "script/values.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "base/cp1252.h"

namespace orlenta::script {

namespace {

// Compares directly because std::isdigit is undefined for negative char values, which the bytes of
// non-ASCII letters can be.
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Digits with an optional sign.
bool looksWhole(std::string_view s) {
  // Takes off one sign only: "--1" leaves "-1", whose minus is no digit.
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) s.remove_prefix(1);
  // Also refuses a sign standing alone.
  if (s.empty()) return false;
  for (char c : s)
    if (!isDigit(c)) return false;
  return true;
}

// Optional sign, digits with a decimal point or an exponent (or both), at least one digit.
bool looksDecimal(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  size_t digits = 0;
  bool point = false, exponent = false;
  // A second point ends the loop: in "1.2.3" it stops at offset 3 of 5, and the test at the end
  // refuses the rest.
  for (; i < s.size() && (isDigit(s[i]) || (s[i] == '.' && !point)); ++i) {
    if (s[i] == '.')
      point = true;
    else
      ++digits;
  }
  // Refuses "." and "-", and also "e5", which has an exponent but nothing before it.
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    exponent = true;
    ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    const size_t start = i;
    while (i < s.size() && isDigit(s[i])) ++i;
    // An exponent needs a digit of its own, so "1e" and "1e+" are refused.
    if (i == start) return false;
  }
  // Plain digits such as "12" give false here, which leaves them to the whole number branch.
  return i == s.size() && (point || exponent);
}

std::string_view withoutPlus(std::string_view s) {
  // std::from_chars reads a minus but not a plus, so the plus has to go before the conversion.
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  return s;
}

// The number, or nullopt when it does not fit in 64 bits.
std::optional<int64_t> wholeValue(std::string_view s) {
  s = withoutPlus(s);
  int64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

double decimalValue(std::string_view s, std::string_view what) {
  s = withoutPlus(s);
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v))
    throw Malformed(std::string(what) + " out of range: " + shown(s));
  return v;
}

}  // namespace

int32_t parseWhole(const Word& word, std::string_view what) {
  if (word.quoted || !looksWhole(word.text))
    throw Malformed(std::string(what) + " must be a whole number: " + shown(word.text));
  const auto v = wholeValue(word.text);
  // The empty result is tested first, since only a number that fits in 64 bits can be compared
  // with the 32-bit limits.
  if (!v || *v < std::numeric_limits<int32_t>::min() || *v > std::numeric_limits<int32_t>::max())
    throw Malformed(std::string(what) + " out of the 32-bit range: " + shown(word.text));
  return static_cast<int32_t>(*v);
}

double parseNumber(const Word& word, std::string_view what) {
  if (!word.quoted && looksDecimal(word.text)) return decimalValue(word.text, what);
  // Takes whole numbers and also everything unfit, such as quoted words, so that parseWhole words
  // the refusal.
  return parseWhole(word, what);
}

Variant parseValue(const Word& word) {
  // The control and the store hold texts in the panel's code page, as typed text arrives.
  if (word.quoted) {
    // Quoted words are settled before the keywords and numbers below are looked at, which is what
    // keeps "null" in quotes a text.
    const auto codes = runtime::utf8ToCp1252(word.text);
    if (!codes)
      throw Malformed("a text that the panel's code page (Windows-1252) cannot hold: " +
                      shown(word.text));
    return Variant(*codes);
  }
  const std::string& s = word.text;
  if (s == "true") return Variant::boolean(true);
  if (s == "false") return Variant::boolean(false);
  if (s == "null") return Variant::null();
  if (s == "empty") return Variant::empty();
  // Whole numbers come before decimals and do not fall through: 2147483648 throws and does not
  // become a Double.
  if (looksWhole(s)) {
    const int32_t v = parseWhole(word, "whole number");
    // 32767 is stored in 16 bits, 32768 in 32.
    if (v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max())
      return Variant(static_cast<int16_t>(v));
    return Variant(v);
  }
  if (looksDecimal(s)) return Variant(decimalValue(s, "decimal number"));
  throw Malformed("not a value: " + shown(s) + " (texts are written in double quotes)");
}

}  // namespace orlenta::script
