#include "runtime/variables/variable_store.h"

#include <algorithm>
#include <filesystem>

#include "base/failure.h"
#include "runtime/files/file_limits.h"
#include "runtime/variables/variable_journal.h"

namespace orlenta::runtime {

namespace {

// A journal this much smaller than the variable file is never worth folding at start-up.
constexpr size_t kJournalAlwaysKept = 64 * 1024;

Failure naming(const Failure& f, const std::string& path) {
  return Failure(f.number(), f.description() + " (" + path + ")", f.source());
}

}  // namespace

std::string journalPathOf(const std::string& variableFile) {
  return std::filesystem::path(variableFile).replace_extension(".journal").string();
}

VariableStore::VariableStore(FileStore& files, std::string path, Faults& faults)
    : files_(files), path_(std::move(path)), journalPath_(journalPathOf(path_)), faults_(faults) {}

std::optional<std::string> VariableStore::readIfThere(const std::string& path, const char* what) {
  auto contents = files_.readContents(path);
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
  for (auto& [name, value] : changes.changes) values.set(name, std::move(value));
  values_ = std::move(values);
  fileBytes_ = fileBytes;
  journalBytes_ = journal ? journal->size() : 0;
  journalUsable_ = changes.completeLength == journalBytes_;
  journalAudit_ = std::move(changes.audit);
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
    if (*there == value && there->type() == value.type()) return;
    before = *there;
    *there = value;
  } else {
    values_.set(name, value);
  }
  changedNames_.insert(name);
  if (changed) changed(name, before, value);
  if (!unsaved_) {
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
  std::string audit = auditPart ? auditPart() : std::string();
  if (!unsaved_ && audit == journalAudit_) return;
  if (!journalUsable_) {
    fold();
    return;
  }
  std::string body;
  for (const std::string& name : changedNames_) appendVariableLine(body, name, *values_.find(name));
  const std::string record = journalRecord(body, audit);
  // The journal never outgrows what the next start reads: a save that would take it past the
  // variable file's limit folds it instead.
  if (journalBytes_ + record.size() > kVariableFileLimit.bytes) {
    fold();
    return;
  }
  try {
    files_.appendDurably(journalPath_, record);
  } catch (...) {
    // The append may have left part of the record behind.
    journalUsable_ = false;
    throw;
  }
  journalBytes_ += record.size();
  journalAudit_ = std::move(audit);
  changedNames_.clear();
  unsaved_ = false;
}

void VariableStore::fold() {
  const std::string all = values_.write();
  // The audit records still waiting stay in the journal, alone.
  std::string audit = auditPart ? auditPart() : std::string();
  const std::string journal = audit.empty() ? std::string() : journalRecord({}, audit);
  // Until the journal is empty again, a failure leaves its end in doubt.
  journalUsable_ = false;
  files_.replaceContents(path_, all);
  // A crash here leaves the journal beside a file that already holds its changes: laying it
  // over the file again at the next start changes nothing, or, when this save came after a
  // failed append, gives back the older values of a save that never finished.
  if (journalBytes_ > 0 || !journal.empty() || files_.exists(journalPath_))
    files_.replaceContents(journalPath_, journal);
  journalUsable_ = true;
  fileBytes_ = all.size();
  journalBytes_ = journal.size();
  journalAudit_ = std::move(audit);
  changedNames_.clear();
  unsaved_ = false;
}

bool VariableStore::foldDue() const {
  return journalBytes_ > std::max(fileBytes_, kJournalAlwaysKept);
}

bool VariableStore::idleCompactionDue() const {
  return journalBytes_ > std::max(fileBytes_ / 8, kJournalAlwaysKept);
}

VariableMap storedVariables(FileStore& files, const std::string& variableFile) {
  Faults none;
  VariableStore store(files, variableFile, none);
  store.load();
  return store.values();
}

}  // namespace orlenta::runtime
