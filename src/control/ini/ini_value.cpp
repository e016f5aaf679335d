/*
 * Sorts variant types into those stored without a message and the rest, and gives Booleans the
 * lower-case words "true" and "false" before leaving every other value to toText.
 */
#include "control/ini/ini_value.h"

namespace orlenta::ini {

bool storableType(VarType type) {
  switch (type) {
    case VarType::Integer:
    case VarType::Long:
    case VarType::Single:
    case VarType::Double:
    case VarType::Byte:
    case VarType::String:
    case VarType::Boolean:
      return true;
    default:
      return false;
  }
}

std::string valueText(const Variant& value) {
  if (auto* b = value.get<Variant::Boolean>()) return b->value != 0 ? "true" : "false";
  return toText(value);
}

}  // namespace orlenta::ini
