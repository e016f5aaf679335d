#pragma once
// How OutputIni turns a value into the text it stores.

#include <string>

#include "base/variant.h"

namespace orlenta::ini {

// Numbers, texts and Booleans; any other type is stored only after the "wrong data type"
// message.
bool storableType(VarType type);

// Integers in decimal; floating-point numbers in the shortest invariant form that reads back
// to the same value ("2.5", "-3", "0.1", "1E+20"); Booleans "true" and "false"; texts as they
// are; any other value by its ordinary text conversion, which fails for Null and objects.
std::string valueText(const Variant& value);

}  // namespace orlenta::ini
