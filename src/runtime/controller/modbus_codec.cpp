/*
 * Turns values into register cells and back, choosing the conversion by the variable's type. Both
 * directions share the helpers for word order, character order and bit mask, so a change to one of
 * these reaches decoding and encoding alike. The cells come as a bare pointer that is not checked:
 * the caller provides v.registers of them.
 */
#include "runtime/controller/modbus_codec.h"

#include <array>
#include <bit>
#include <string>

#include "base/failure.h"

namespace orlenta::runtime {

namespace {

constexpr const char* kSource = "ModbusVariables";

uint16_t bitMask(const ModbusVariable& v) {
  return static_cast<uint16_t>(1u << v.bit);
}

uint16_t swapped(uint16_t word) {
  return static_cast<uint16_t>((word << 8) | (word >> 8));
}

bool lowWordFirst(const ModbusVariable& v) {
  return v.wordOrder == WordOrder::CDAB || v.wordOrder == WordOrder::DCBA;
}

bool bytesSwapped(const ModbusVariable& v) {
  return v.wordOrder == WordOrder::BADC || v.wordOrder == WordOrder::DCBA;
}

// The inverse of split(). For 0x12345678 the two cells are 1234 5678 in ABCD, 5678 1234 in CDAB,
// 3412 7856 in BADC and 7856 3412 in DCBA.
uint32_t joined(const ModbusVariable& v, const uint16_t* cells) {
  uint32_t first = cells[0], second = cells[1];
  if (bytesSwapped(v)) first = swapped(cells[0]), second = swapped(cells[1]);
  return lowWordFirst(v) ? (second << 16) | first : (first << 16) | second;
}

void split(const ModbusVariable& v, uint32_t value, uint16_t* cells) {
  auto high = static_cast<uint16_t>(value >> 16), low = static_cast<uint16_t>(value);
  if (bytesSwapped(v)) high = swapped(high), low = swapped(low);
  cells[0] = lowWordFirst(v) ? low : high;
  cells[1] = lowWordFirst(v) ? high : low;
}

// The shifts of a register's first and second character.
std::array<int, 2> byteShifts(const ModbusVariable& v) {
  return v.lowByteFirst ? std::array<int, 2>{0, 8} : std::array<int, 2>{8, 0};
}

// The text ends at its first NUL or with the last register, so one that fills its registers needs
// no terminator.
std::string textOf(const ModbusVariable& v, const uint16_t* cells) {
  std::string text;
  for (int i = 0; i < v.registers; ++i)
    for (int shift : byteShifts(v)) {
      const char c = static_cast<char>((cells[i] >> shift) & 0xFF);
      if (c == '\0') return text;
      text += c;
    }
  return text;
}

void putText(const ModbusVariable& v, const std::string& text, uint16_t* cells) {
  // Both checks come before the first cell is written, so a refused text leaves the cells as they
  // were.
  if (text.size() > static_cast<size_t>(v.registers) * 2)
    throw Failure(err::kOverflow,
                  "The text is longer than its " + std::to_string(v.registers) +
                      " registers in the controller hold; nothing was written",
                  kSource);
  if (text.find('\0') != std::string::npos)
    throw Failure(err::kTypeMismatch, "A text with a NUL character cannot be kept in registers",
                  kSource);
  for (int i = 0; i < v.registers; ++i) {
    // Places past the end become NUL, which clears what a longer text left behind: "ABC" in three
    // registers, high byte first, gives 0x4142, 0x4300, 0x0000.
    const size_t at = static_cast<size_t>(i) * 2;
    const auto first = at < text.size() ? static_cast<unsigned char>(text[at]) : 0u;
    const auto second = at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1]) : 0u;
    const auto [firstShift, secondShift] = byteShifts(v);
    cells[i] = static_cast<uint16_t>((first << firstShift) | (second << secondShift));
  }
}

}  // namespace

Variant decodeValue(const ModbusVariable& v, const uint16_t* cells) {
  switch (v.type) {
    case ModbusType::String:
      return textOf(v, cells);
    case ModbusType::Boolean:
      return Variant::boolean(v.bit >= 0 ? (cells[0] & bitMask(v)) != 0 : cells[0] != 0);
    case ModbusType::Integer:
      return static_cast<int16_t>(cells[0]);
    case ModbusType::Long:
      return static_cast<int32_t>(joined(v, cells));
    case ModbusType::Single:
      return std::bit_cast<float>(joined(v, cells));
  }
  return Variant();
}

void encodeValue(const ModbusVariable& v, const Variant& value, uint16_t* cells) {
  switch (v.type) {
    case ModbusType::String:
      putText(v, toText(value), cells);
      return;
    case ModbusType::Boolean: {
      const bool set = toBoolean(value) != 0;
      // A Bit is merged into the cell as it stands, so the caller must first fill it with the
      // register's other bits: setting bit 3 turns 0x0010 into 0x0018.
      if (v.bit < 0)
        cells[0] = set ? 1 : 0;
      else
        cells[0] = static_cast<uint16_t>(set ? cells[0] | bitMask(v) : cells[0] & ~bitMask(v));
      return;
    }
    case ModbusType::Integer:
      cells[0] = static_cast<uint16_t>(toInteger(value));
      return;
    case ModbusType::Long:
      split(v, static_cast<uint32_t>(toLong(value)), cells);
      return;
    case ModbusType::Single:
      split(v, std::bit_cast<uint32_t>(toSingle(value)), cells);
      return;
  }
}

// Compares cells, not decoded values: texts that differ only after their NUL are different, and so
// are the cells 1 and 2 of a Boolean without a Bit, though both decode as True.
bool sameValue(const ModbusVariable& v, const uint16_t* a, const uint16_t* b) {
  if (v.bit >= 0) return (a[0] & bitMask(v)) == (b[0] & bitMask(v));
  for (int i = 0; i < v.registers; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

}  // namespace orlenta::runtime
