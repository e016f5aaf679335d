/*
 * Holds the variables in a map and tracks whether it differs from the file. SetValue() and
 * GetValue() check for faults first, while assign() and find() work without them. A change sets
 * unsaved_, and save() writes the whole map and clears it.
 */
#include "runtime/variable_store.h"

#include "base/failure.h"

namespace orlenta::runtime {

void VariableStore::load() {
  auto reader = files_.openForReading(path_);
  if (!reader) {
    if (!files_.exists(path_)) {
      values_.clear();
      return;
    }
    const std::string why = files_.whyUnreadable(path_);
    throw Failure(
        err::kPathFileAccess,
        "Process-variable file cannot be read: " + path_ + (why.empty() ? "" : ": " + why),
        "VariableStore");
  }
  std::string text, line;
  while (reader->readLine(line)) text += line + "\n";
  try {
    // A parse failure leaves values_ as it was, since the assignment comes after the parse.
    values_ = parseVariableFile(text);
  } catch (const Failure& f) {
    throw Failure(f.number(), f.description() + " (" + path_ + ")", f.source());
  }
  unsaved_ = false;
}

void VariableStore::SetValue(const std::string& name, const Variant& value) {
  faults_.check("SetValue", name);
  assign(name, value);
}

Variant VariableStore::GetValue(const std::string& name) {
  faults_.check("GetValue", name);
  auto it = values_.find(name);
  return it == values_.end() ? Variant() : it->second;
}

void VariableStore::assign(const std::string& name, const Variant& value) {
  if (value.type() == VarType::Object) throw failure(err::kTypeMismatch);
  std::optional<Variant> before;
  auto it = values_.find(name);
  if (it != values_.end()) {
    // The type is compared too, so an equal value of another type still counts as a change.
    if (it->second == value && it->second.type() == value.type()) return;
    before = it->second;
    it->second = value;
  } else {
    values_.emplace(name, value);
  }
  if (changed) changed(name, before, value);
  // Twenty changes in a row call saveWanted once, at the first, because the flag stays set until a
  // save succeeds.
  if (!unsaved_) {
    unsaved_ = true;
    if (saveWanted) saveWanted();
  }
}

std::optional<Variant> VariableStore::find(const std::string& name) const {
  auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void VariableStore::save() {
  if (!unsaved_) return;
  files_.replaceContents(path_, writeVariableFile(values_));
  // Cleared after the write, so that a failed one is tried again.
  unsaved_ = false;
}

}  // namespace orlenta::runtime
