#pragma once
// The runtime's process variables, kept in two files of the panel folder: the variable file,
// all of them in their text form, and beside it the journal of what changed since that file
// was last written whole ("Variables.txt" and "Variables.journal"). Every SetValue takes
// effect at once; the host saves the store once its event is handled, so that the twenty
// SetValue calls of one save make one durable append of what changed, whatever the number of
// variables. Folding the journal into the variable file (`fold`) is left to moments off the
// operator's path: start-up when the journal has grown, and the end of the panel. A file that
// cannot be read stops the store from loading at all: it is never overwritten with an empty
// store.

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/faults.h"
#include "platform/services.h"
#include "platform/system.h"
#include "runtime/variables/journal_file.h"
#include "runtime/variables/variable_file.h"
#include "runtime/variables/variable_table.h"

namespace orlenta::runtime {

class VariableStore : public VariableAccess {
 public:
  VariableStore(FileStore& files, std::string path, Faults& faults);

  // Reads the variable file and lays the journal over it; a missing file gives an empty
  // store. Throws a Failure naming the file (and the line or byte) when one stands there but
  // cannot be read or is malformed. A journal whose last save was cut short by a crash loses
  // only that save.
  void load();

  // Fault operations "SetValue" and "GetValue", argument the name. A variable never set gives
  // Empty. An object cannot be stored (13).
  void SetValue(const std::string& name, const Variant& value) override;
  Variant GetValue(const std::string& name) override;

  // The host's own reads and writes (a script, the command line, the header): no faults.
  void assign(const std::string& name, const Variant& value);
  std::optional<Variant> find(const std::string& name) const;
  // Every variable, copied: for tools and tests, not for the operator's path.
  VariableMap values() const { return values_.toMap(); }

  // Makes what changed since the last save durable: appended to the journal, or, when the
  // journal's end is in doubt (a crash cut its last save short, an append failed), the whole
  // store written at once. Throws a Failure and stays unsaved when it cannot; the values in
  // memory stand.
  void save();
  bool unsaved() const { return unsaved_; }

  // For a writer of its own (the panel's save writer, which owns journal() meanwhile): what
  // changed since the last call, as the journal's lines, after which the store counts as
  // saved; and every variable in the variable file's form, for a fold.
  std::string takeChanges();
  std::string wholeText() const { return values_.write(); }
  JournalFile& journal() { return journal_; }
  // The part after the variables of every whole record the journal held at load.
  const std::vector<std::string>& journalParts() const { return journalParts_; }
  // The byte where load found a whole last record that fails its checksum, dropped.
  std::optional<size_t> journalDamagedAt() const { return journalDamagedAt_; }
  const std::string& path() const { return path_; }
  const std::string& journalPath() const { return journalPath_; }

  // Writes every variable to the variable file and empties the journal. Throws a Failure when
  // it cannot; the store is then saved whole again at the next save.
  void fold();
  // True when the journal has grown beyond the variable file (and beyond a few saves).
  bool foldDue() const { return journal_.foldDue(); }

  // The part after the variables of the journal's last whole record, as load found it.
  const std::string& journalAudit() const { return journalAudit_; }

  // Called at the first change after a save, so that the host can schedule one.
  std::function<void()> saveWanted;
  // Called for every change of a variable's value, with its old value (nullopt: new).
  std::function<void(const std::string& name, const std::optional<Variant>& before,
                     const Variant& after)>
      changed;

 private:
  std::optional<std::string> readIfThere(const std::string& path, const char* what);

  FileStore& files_;
  std::string path_;
  std::string journalPath_;
  Faults& faults_;
  VariableTable values_;
  std::set<std::string> changedNames_;
  bool unsaved_ = false;
  JournalFile journal_;
  std::string journalAudit_;
  std::vector<std::string> journalParts_;
  std::optional<size_t> journalDamagedAt_;
};

// The journal beside a variable file: the same name with the extension ".journal".
std::string journalPathOf(const std::string& variableFile);

// What a panel folder's variables are, file and journal together, for a reader that does not
// run the store (a test, a check). Throws as load() does.
VariableMap storedVariables(FileStore& files, const std::string& variableFile);

}  // namespace orlenta::runtime
