#pragma once
// The process variables of a store in memory, laid out for a fast start: those read from the
// variable file stand in one array sorted by name, their names pointing into the file's text
// (kept whole), and the few added since stand in a map beside it. Reading a file of 100 000
// variables then costs one array, not 100 000 tree nodes and names of their own.

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/variant.h"
#include "runtime/variables/variable_file.h"

namespace orlenta::runtime {

class VariableTable {
 public:
  // The variables of the file's text; throws as parseVariableFile does.
  static VariableTable parse(std::string text);

  // nullptr for a variable that is not there.
  const Variant* find(std::string_view name) const;
  Variant* find(std::string_view name);
  // Adds the variable or gives it the value.
  void set(const std::string& name, Variant value);

  size_t size() const { return entries_.size() + added_.size(); }
  // Every variable, in order of names.
  VariableMap toMap() const;

 private:
  struct Entry {
    std::string_view name;
    Variant value;
  };
  std::vector<Entry>::const_iterator lowerBound(std::string_view name) const;

  // On the heap, so that the names keep pointing into it when the table moves.
  std::unique_ptr<const std::string> text_;
  // Names that had to be decoded (quoted or outside ASCII), for entries to point into.
  std::deque<std::string> decodedNames_;
  std::vector<Entry> entries_;
  std::map<std::string, Variant, std::less<>> added_;
};

}  // namespace orlenta::runtime
