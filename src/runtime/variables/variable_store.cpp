/*
 * Holds the process variables in a table in memory and tracks which names differ from what is on
 * disk. Loading parses the variable file, lays the journal's changes over it and replaces the
 * table. Each real change then goes through assign, which notes the name and asks the host once
 * for a save. The noted names and the unsaved flag are reset together, by a save, a fold, a load
 * or takeChanges.
 */
#include "runtime/variables/variable_store.h"

#include <filesystem>

#include "base/failure.h"
#include "runtime/variables/variable_journal.h"

namespace orlenta::runtime {

namespace {

// Number and source stay the same, so a handler that tells failures apart by number is not
// affected by the added path.
Failure naming(const Failure& f, const std::string& path) {
  return Failure(f.number(), f.description() + " (" + path + ")", f.source());
}

}  // namespace

// "Variables.txt" gives "Variables.journal"; a name without an extension gets one added.
std::string journalPathOf(const std::string& variableFile) {
  return std::filesystem::path(variableFile).replace_extension(".journal").string();
}

// `path` is moved from, so the journal's path is derived from path_, which is declared, and so
// built, before it. `files` and `faults` are kept by reference and must outlive the store.
VariableStore::VariableStore(FileStore& files, std::string path, Faults& faults)
    : files_(files),
      path_(std::move(path)),
      journalPath_(journalPathOf(path_)),
      faults_(faults),
      journal_(files_, path_, journalPath_) {}

std::optional<std::string> VariableStore::readIfThere(const std::string& path, const char* what) {
  auto contents = files_.readContents(path);
  // No contents can mean a missing file or an unreadable one; only a file that exists is an error.
  if (!contents && files_.exists(path)) {
    const std::string why = files_.whyUnreadable(path);
    throw Failure(err::kPathFileAccess,
                  std::string(what) + " cannot be read: " + path + (why.empty() ? "" : ": " + why),
                  "VariableStore");
  }
  return contents;
}

void VariableStore::load() {
  // Not const: the table takes the text over instead of a copy of it.
  auto file = readIfThere(path_, "Process-variable file");
  const auto journal = readIfThere(journalPath_, "Process-variable journal");
  // Taken now because parsing moves the text away.
  const size_t fileBytes = file ? file->size() : 0;
  VariableTable values;
  JournalContents changes;
  try {
    if (file) values = VariableTable::parse(std::move(*file));
  } catch (const Failure& f) {
    throw naming(f, path_);
  }
  try {
    if (journal) changes = readJournal(*journal);
  } catch (const Failure& f) {
    throw naming(f, journalPath_);
  }
  // Set on the table directly, so loading reports no change and asks for no save.
  for (auto& [name, value] : changes.changes) values.set(name, std::move(value));
  // Members change only from here on, after both files have been parsed, so a Failure from either
  // leaves the store as it was.
  values_ = std::move(values);
  const size_t journalBytes = journal ? journal->size() : 0;
  // With 80 complete bytes in a journal of 100 the last argument is false: the end is not a place
  // to append to. A missing journal counts as complete, 0 being equal to 0.
  journal_.loaded(fileBytes, journalBytes, changes.completeLength == journalBytes);
  journalAudit_ = std::move(changes.audit);
  journalParts_ = std::move(changes.parts);
  journalDamagedAt_ = changes.damagedLast;
  changedNames_.clear();
  unsaved_ = false;
}

void VariableStore::SetValue(const std::string& name, const Variant& value) {
  faults_.check("SetValue", name);
  assign(name, value);
}

Variant VariableStore::GetValue(const std::string& name) {
  faults_.check("GetValue", name);
  const Variant* value = values_.find(name);
  return value != nullptr ? *value : Variant();
}

void VariableStore::assign(const std::string& name, const Variant& value) {
  if (value.type() == VarType::Object) throw failure(err::kTypeMismatch);
  std::optional<Variant> before;
  if (Variant* there = values_.find(name)) {
    // The type is compared as well, so an equal value of another type is still stored and saved.
    if (*there == value && there->type() == value.type()) return;
    before = *there;
    *there = value;
  } else {
    values_.set(name, value);
  }
  // A set, so a variable changed several times between saves is written once, with its last value.
  changedNames_.insert(name);
  if (changed) changed(name, before, value);
  if (!unsaved_) {
    // Set before the call, so that a host that saves at once from saveWanted does not find the
    // store already saved.
    unsaved_ = true;
    if (saveWanted) saveWanted();
  }
}

std::optional<Variant> VariableStore::find(const std::string& name) const {
  const Variant* value = values_.find(name);
  if (value == nullptr) return std::nullopt;
  return *value;
}

void VariableStore::save() {
  if (!unsaved_) return;
  std::string body;
  // The lookup cannot miss: assign puts a value in the table before noting its name.
  for (const std::string& name : changedNames_) appendVariableLine(body, name, *values_.find(name));
  if (!journal_.append(journalRecord(body))) return fold();
  // Reached only after the append succeeded; if it throws, the names stay noted for the next save.
  changedNames_.clear();
  unsaved_ = false;
}

// The names are forgotten before the text is durable, so from here the caller answers for it: text
// that is lost is not offered again.
std::string VariableStore::takeChanges() {
  std::string body;
  for (const std::string& name : changedNames_) appendVariableLine(body, name, *values_.find(name));
  changedNames_.clear();
  unsaved_ = false;
  return body;
}

void VariableStore::fold() {
  // Comes first, so that a Failure leaves the noted names and the unsaved flag standing.
  journal_.fold(values_.write(), {});
  journalAudit_.clear();
  journalParts_.clear();
  changedNames_.clear();
  unsaved_ = false;
}

VariableMap storedVariables(FileStore& files, const std::string& variableFile) {
  // Declared before the store, which keeps a reference to it.
  Faults none;
  VariableStore store(files, variableFile, none);
  store.load();
  return store.values();
}

}  // namespace orlenta::runtime
