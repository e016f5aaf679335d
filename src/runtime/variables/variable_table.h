#pragma once
// The process variables of a store in memory, laid out for a fast start: those read from the
// variable file stand in one array sorted by name, each entry a name pointing into the file's
// text (kept whole) and where its line starts; a value is converted from its line only when it
// is first read or changed, while every line is checked in full when the file is read, so that a
// malformed value still stops the start. The few variables added since stand in a map beside
// it. Reading a file of 100 000 variables then costs one array of 16 bytes a variable, not
// 100 000 tree nodes, names and values of their own.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/variant.h"
#include "runtime/variables/variable_file.h"

namespace orlenta::runtime {

class VariableTable {
 public:
  // The variables of the file's text; throws as parseVariableFile does.
  static VariableTable parse(std::string text);

  // nullptr for a variable that is not there. The value stays where it is while the table
  // lives.
  const Variant* find(std::string_view name) const;
  Variant* find(std::string_view name);
  // Adds the variable or gives it the value.
  void set(const std::string& name, Variant value);

  size_t size() const { return entries_.size() + added_.size(); }
  // Every variable, in order of names.
  VariableMap toMap() const;
  // The text of the variable file holding every variable, written straight from the table.
  // Throws Failure 13 for a value the file cannot hold.
  std::string write() const;

 private:
  struct Entry {
    const char* name;
    uint32_t nameLength;
    // Where the variable's line starts in the text.
    uint32_t lineAt;
    std::string_view nameView() const { return {name, nameLength}; }
  };
  static_assert(sizeof(Entry) == 16);
  std::vector<Entry>::const_iterator lowerBound(std::string_view name) const;
  // The value of entry `index`, converted from its line into `scratch` unless it has been
  // read or changed before.
  const Variant& valueOf(size_t index, Variant& scratch) const;
  Variant& converted(size_t index) const;
  template <class Each>
  void forEachInOrder(Each each) const;

  // On the heap, so that the names keep pointing into it when the table moves.
  std::unique_ptr<const std::string> text_;
  // Names that had to be decoded (quoted or outside ASCII), for entries to point into.
  std::deque<std::string> decodedNames_;
  std::vector<Entry> entries_;
  // The values of the entries read or changed so far, by entry.
  mutable std::unordered_map<size_t, Variant> values_;
  std::map<std::string, Variant, std::less<>> added_;
};

}  // namespace orlenta::runtime
