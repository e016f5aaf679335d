#pragma once
// Late-bound access to an outside object by member name, as the placement routine reaches the
// hosted elements ("Left", "Top", "Width", "Height", "Font" with its "Size", "FontClass",
// "Alignment"). A member the object does not have fails with 438.

#include <string>
#include <string_view>

#include "base/variant.h"

namespace orlenta {

class Dispatch {
 public:
  virtual ~Dispatch() = default;
  // The object's class name, as the runtime's TypeName gives it ("VWSIndex", "Label", ...).
  virtual std::string className() const = 0;
  virtual Variant get(std::string_view member) = 0;
  virtual void put(std::string_view member, const Variant& value) = 0;
};

}  // namespace orlenta
