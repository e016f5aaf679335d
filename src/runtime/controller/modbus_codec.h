#pragma once
// A process variable's value in the controller's cells: registers of 16 bits, or one 0/1 cell
// an address in the bit tables. Nothing is ever cut to fit.

#include <cstdint>

#include "base/variant.h"
#include "runtime/controller/modbus_map.h"

namespace orlenta::runtime {

// The value the variable's cells hold (v.registers of them from `cells`).
Variant decodeValue(const ModbusVariable& v, const uint16_t* cells);

// Puts the value into the variable's cells; a Bit changes only its bit. Throws a Failure and
// changes nothing when the value does not fit: a text longer than its registers hold, a text
// with a NUL byte, a number out of range.
void encodeValue(const ModbusVariable& v, const Variant& value, uint16_t* cells);

// Whether the variable's own part of two images of its cells is the same.
bool sameValue(const ModbusVariable& v, const uint16_t* a, const uint16_t* b);

}  // namespace orlenta::runtime
