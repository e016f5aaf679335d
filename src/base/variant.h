#pragma once
// A value of any type, as the runtime exchanges it with the control, and the standard
// conversions between its types.

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

namespace orlenta {

class Dispatch;

// The type codes are those the runtime reports for a value.
enum class VarType : int16_t {
  Empty = 0,
  Null = 1,
  Integer = 2,
  Long = 3,
  Single = 4,
  Double = 5,
  Currency = 6,
  Date = 7,
  String = 8,
  Object = 9,
  Error = 10,
  Boolean = 11,
  Byte = 17,
};

// Booleans are 16-bit: True is -1, False is 0.
inline constexpr int16_t kTrue = -1;
inline constexpr int16_t kFalse = 0;
inline constexpr int16_t boolean16(bool b) {
  return b ? kTrue : kFalse;
}

class Variant {
 public:
  struct Empty {};
  struct Null {};
  struct Boolean {
    int16_t value;
  };
  struct Currency {
    int64_t scaled;
  };  // the amount times 10000
  struct Date {
    double serial;
  };  // days since 30 December 1899, time as the fraction
  struct ErrorCode {
    int32_t code;
  };
  using Object = std::shared_ptr<Dispatch>;

  Variant() = default;
  Variant(const char* text) : value_(std::string(text)) {}
  Variant(std::string text) : value_(std::move(text)) {}
  Variant(int16_t v) : value_(v) {}
  Variant(int32_t v) : value_(v) {}
  Variant(float v) : value_(v) {}
  Variant(double v) : value_(v) {}
  Variant(uint8_t v) : value_(v) {}
  Variant(Null v) : value_(v) {}
  Variant(Boolean v) : value_(v) {}
  Variant(Currency v) : value_(v) {}
  Variant(Date v) : value_(v) {}
  Variant(ErrorCode v) : value_(v) {}
  Variant(Object v) : value_(std::move(v)) {}

  static Variant empty() { return Variant(); }
  static Variant null() { return Variant(Null{}); }
  static Variant boolean(bool b) { return Variant(Boolean{boolean16(b)}); }

  VarType type() const;
  bool isEmpty() const { return type() == VarType::Empty; }
  bool isNull() const { return type() == VarType::Null; }

  template <class T>
  const T* get() const {
    return std::get_if<T>(&value_);
  }

  bool operator==(const Variant& other) const;

 private:
  std::variant<Empty, Null, int16_t, int32_t, float, double, Currency, Date, std::string, Object,
               ErrorCode, Boolean, uint8_t>
      value_;
};

// The standard conversions. Each throws a Failure: Type mismatch (13) for a value that names
// no number, Overflow (6) for one outside the target's range (NaN and infinities included),
// Invalid use of Null (94) for Null.

// The display form: Empty gives "", Booleans "True" and "False", numbers in invariant form.
std::string toText(const Variant& v);
// 0 is False, any other number True; the texts "True" and "False" in any case and numeric text.
int16_t toBoolean(const Variant& v);
// Nearest integer, halves to even.
int16_t toInteger(const Variant& v);
int32_t toLong(const Variant& v);
uint8_t toByte(const Variant& v);
float toSingle(const Variant& v);
double toDouble(const Variant& v);

// The shortest invariant decimal form that reads back to the same value ("2.5", "-3", "1E+20").
std::string invariantNumber(double value);
std::string invariantNumber(float value);

}  // namespace orlenta
