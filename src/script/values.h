#pragma once
// Values in scripts: "text", a whole number (16-bit when it fits, 32-bit otherwise), a decimal
// number (Double), true, false, null and empty.

#include <string>
#include <string_view>

#include "base/variant.h"
#include "script/words.h"

namespace orlenta::script {

// Throws Malformed for a word that is no value.
Variant parseValue(const Word& word);

// A whole number word (digits with an optional sign) that fits in 32 bits; throws Malformed.
int32_t parseWhole(const Word& word, std::string_view what);

// A whole or decimal number word; throws Malformed.
double parseNumber(const Word& word, std::string_view what);

}  // namespace orlenta::script
