/*
 * Tells a Variant's type code, compares two values and converts them to numbers, Booleans and
 * display text. The integer conversions share one path: numberOf turns the value into a double or
 * throws, then roundedInRange rounds and bounds it. Numeric text goes through parseNumber, which
 * numberOf and toBoolean both use. toText goes by the type code instead and has separate
 * formatters for currency, dates and floating-point values.
 */
#include "base/variant.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "base/failure.h"
#include "base/text.h"

namespace orlenta {

namespace {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Numeric text in invariant form, with blanks around it and an optional sign.
bool parseNumber(std::string_view text, double& out) {
  text = trimBlanks(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  // from_chars takes no leading '+', hence the strip above. It stops at the first character that
  // does not fit, so "12a" leaves ptr short of end and gives false, while "1E400" throws Overflow.
  auto [ptr, ec] = std::from_chars(text.data(), end, out, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) throw failure(err::kOverflow);
  return ec == std::errc() && ptr == end;
}

// The value as a number for the conversions to the number types.
double numberOf(const Variant& v) {
  // Null throws and Empty counts as 0. An Object, an ErrorCode or text that is no number passes
  // every return and ends in the type mismatch.
  if (v.isNull()) throw failure(err::kInvalidNull);
  if (v.isEmpty()) return 0;
  // True counts as -1, so toInteger gives -1 for it and toByte overflows.
  if (auto* b = v.get<Variant::Boolean>()) return b->value;
  if (auto* i = v.get<int16_t>()) return *i;
  if (auto* l = v.get<int32_t>()) return *l;
  if (auto* by = v.get<uint8_t>()) return *by;
  if (auto* f = v.get<float>()) return *f;
  if (auto* d = v.get<double>()) return *d;
  if (auto* c = v.get<Variant::Currency>()) return static_cast<double>(c->scaled) / 10000.0;
  if (auto* dt = v.get<Variant::Date>()) return dt->serial;
  if (auto* s = v.get<std::string>()) {
    double parsed = 0;
    if (parseNumber(*s, parsed)) return parsed;
  }
  throw failure(err::kTypeMismatch);
}

// Nearest integer, halves to even, within [lo, hi].
long long roundedInRange(double value, long long lo, long long hi) {
  // A NaN compares false with both bounds, so without this test it would reach the cast.
  if (!std::isfinite(value)) throw failure(err::kOverflow);
  // An exact half is halved, rounded and doubled, which gives the even neighbour: 2.5 goes over
  // 1.25 and 1 to 2, and 3.5 over 1.75 and 2 to 4. The bounds apply to the rounded value: 255.4
  // fits a byte, 255.5 becomes 256 and throws.
  const double rounded =
      value - std::floor(value) == 0.5 ? 2.0 * std::round(value / 2.0) : std::round(value);
  if (rounded < static_cast<double>(lo) || rounded > static_cast<double>(hi))
    throw failure(err::kOverflow);
  return static_cast<long long>(rounded);
}

std::string currencyText(int64_t scaled) {
  // Dividing before negating keeps the smallest int64_t from overflowing. The sign is added
  // separately because -5000 divides to 0 and would lose it; its text is "-0.5".
  std::string digits = std::to_string(scaled < 0 ? -(scaled / 10000) : scaled / 10000);
  int64_t fraction = scaled % 10000;
  if (fraction < 0) fraction = -fraction;
  std::string text = (scaled < 0 ? "-" : "") + digits;
  if (fraction != 0) {
    std::string f = std::to_string(fraction);
    // Puts back the leading zeros: 10050 has the fraction 50, padded to "0050" and cut to "005",
    // which gives "1.005".
    f.insert(0, 4 - f.size(), '0');
    while (f.back() == '0') f.pop_back();
    text += "." + f;
  }
  return text;
}

std::string twoDigits(int v) {
  return (v < 10 ? "0" : "") + std::to_string(v);
}

// ISO form of a date serial: the date alone at midnight, the time alone on day 0.
std::string dateText(double serial) {
  if (!std::isfinite(serial) || std::fabs(serial) > 3e6) throw failure(err::kOverflow);
  const double dayPart = std::floor(serial);
  // Rounding to whole seconds can reach 86400, as for the fraction 0.999999; the division by 86400
  // then carries that full day into days.
  long long seconds = std::llround((serial - dayPart) * 86400.0);
  long long days = static_cast<long long>(dayPart) + seconds / 86400;
  seconds %= 86400;
  // Civil date from days since 1970-01-01 (H. Hinnant's algorithm); serial 25569 is 1970-01-01.
  long long z = days - 25569 + 719468;
  // Division truncates toward zero, so the shift by 146096 makes it round down for negative z: -1
  // falls in era -1, not 0.
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March, which puts the leap day at the end of the year. January and February
  // are 10 and 11 here and belong to the next calendar year, hence the month <= 2 term.
  const long long mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const long long year = yoe + era * 400 + (month <= 2);
  const std::string date = std::to_string(year) + "-" + twoDigits(month) + "-" + twoDigits(day);
  const std::string time = twoDigits(static_cast<int>(seconds / 3600)) + ":" +
                           twoDigits(static_cast<int>(seconds / 60 % 60)) + ":" +
                           twoDigits(static_cast<int>(seconds % 60));
  if (days == 0 && seconds != 0) return time;
  return seconds == 0 ? date : date + " " + time;
}

template <class T>
std::string shortest(T value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  std::array<char, 64> buffer{};
  auto [ptr, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  std::string text(buffer.data(), ptr);
  for (char& c : text)
    if (c == 'e') c = 'E';
  return text;
}

}  // namespace

VarType Variant::type() const {
  // Indexed by the alternative value_ holds, so the order must match its declaration: uint8_t is
  // at index 12 while its code is 17.
  static constexpr std::array<VarType, 13> kCodes = {
      VarType::Empty,  VarType::Null,     VarType::Integer, VarType::Long,   VarType::Single,
      VarType::Double, VarType::Currency, VarType::Date,    VarType::String, VarType::Object,
      VarType::Error,  VarType::Boolean,  VarType::Byte};
  return kCodes[value_.index()];
}

bool Variant::operator==(const Variant& other) const {
  // Values of different types are unequal, even Integer 1 and Long 1. Past this test other.get for
  // the held type cannot return null.
  if (value_.index() != other.value_.index()) return false;
  return std::visit(
      Overloaded{
          [](const Empty&, const auto&) { return true; },
          [](const Null&, const auto&) { return true; },
          [&](const Boolean& b, const auto&) { return b.value == other.get<Boolean>()->value; },
          [&](const Currency& c, const auto&) { return c.scaled == other.get<Currency>()->scaled; },
          [&](const Date& d, const auto&) { return d.serial == other.get<Date>()->serial; },
          [&](const ErrorCode& e, const auto&) { return e.code == other.get<ErrorCode>()->code; },
          [&](const auto& mine, const auto&) {
            using T = std::decay_t<decltype(mine)>;
            return mine == *other.get<T>();
          }},
      value_, value_);
}

std::string invariantNumber(double value) {
  return shortest(value);
}
std::string invariantNumber(float value) {
  return shortest(value);
}

std::string toText(const Variant& v) {
  switch (v.type()) {
    case VarType::Empty:
      return "";
    case VarType::Null:
      throw failure(err::kInvalidNull);
    case VarType::Boolean:
      return v.get<Variant::Boolean>()->value != 0 ? "True" : "False";
    case VarType::Integer:
      return std::to_string(*v.get<int16_t>());
    case VarType::Long:
      return std::to_string(*v.get<int32_t>());
    case VarType::Byte:
      return std::to_string(*v.get<uint8_t>());
    case VarType::Single:
      // Formatted as a float: 0.1f gives "0.1", whereas widened to double it would give
      // "0.10000000149011612".
      return shortest(*v.get<float>());
    case VarType::Double:
      return shortest(*v.get<double>());
    case VarType::Currency:
      return currencyText(v.get<Variant::Currency>()->scaled);
    case VarType::Date:
      return dateText(v.get<Variant::Date>()->serial);
    case VarType::String:
      return *v.get<std::string>();
    case VarType::Error:
      return "Error " + std::to_string(v.get<Variant::ErrorCode>()->code);
    case VarType::Object:
      break;
  }
  throw failure(err::kTypeMismatch);
}

int16_t toBoolean(const Variant& v) {
  if (auto* s = v.get<std::string>()) {
    const std::string_view t = trimBlanks(*s);
    // The words are tried first because numberOf takes only numeric text and would throw on them.
    if (equalsIgnoringCase(t, "true")) return kTrue;
    if (equalsIgnoringCase(t, "false")) return kFalse;
    double parsed = 0;
    if (parseNumber(t, parsed)) return boolean16(parsed != 0);
    throw failure(err::kTypeMismatch);
  }
  return boolean16(numberOf(v) != 0);
}

int16_t toInteger(const Variant& v) {
  return static_cast<int16_t>(roundedInRange(numberOf(v), std::numeric_limits<int16_t>::min(),
                                             std::numeric_limits<int16_t>::max()));
}

int32_t toLong(const Variant& v) {
  return static_cast<int32_t>(roundedInRange(numberOf(v), std::numeric_limits<int32_t>::min(),
                                             std::numeric_limits<int32_t>::max()));
}

uint8_t toByte(const Variant& v) {
  return static_cast<uint8_t>(roundedInRange(numberOf(v), 0, 255));
}

float toSingle(const Variant& v) {
  if (auto* f = v.get<float>()) {
    if (!std::isfinite(*f)) throw failure(err::kOverflow);
    return *f;
  }
  const double d = numberOf(v);
  // Tested on the double, since casting a value beyond float's range is undefined.
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
    throw failure(err::kOverflow);
  return static_cast<float>(d);
}

double toDouble(const Variant& v) {
  return numberOf(v);
}

}  // namespace orlenta
