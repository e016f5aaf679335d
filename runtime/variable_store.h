#pragma once
// The runtime's process variables, kept in a file of the panel folder. Every SetValue takes
// effect at once; the host saves the store once its event is handled, so that the twenty
// SetValue calls of one save make one durable, atomic write. A file that cannot be read stops
// the store from loading at all: it is never overwritten with an empty store.

#include <functional>
#include <optional>
#include <string>

#include "platform/services.h"
#include "platform/system.h"
#include "runtime/faults.h"
#include "runtime/variable_file.h"

namespace orlenta::runtime {

class VariableStore : public VariableAccess {
 public:
  VariableStore(FileStore& files, std::string path, Faults& faults)
      : files_(files), path_(std::move(path)), faults_(faults) {}

  // Reads the file; a missing file gives an empty store. Throws a Failure naming the file
  // (and the line) when it stands there but cannot be read or is malformed.
  void load();

  // Fault operations "SetValue" and "GetValue", argument the name. A variable never set gives
  // Empty. An object cannot be stored (13).
  void SetValue(const std::string& name, const Variant& value) override;
  Variant GetValue(const std::string& name) override;

  // The host's own reads and writes (a script, the command line, the header): no faults.
  void assign(const std::string& name, const Variant& value);
  std::optional<Variant> find(const std::string& name) const;
  const VariableMap& values() const { return values_; }

  // Writes the file when something changed since the last save. Throws a Failure and stays
  // unsaved when it cannot; the values in memory stand.
  void save();
  bool unsaved() const { return unsaved_; }
  const std::string& path() const { return path_; }

  // Called at the first change after a save, so that the host can schedule one.
  std::function<void()> saveWanted;
  // Called for every change of a variable's value, with its old value (nullopt: new).
  std::function<void(const std::string& name, const std::optional<Variant>& before,
                     const Variant& after)>
      changed;

 private:
  FileStore& files_;
  std::string path_;
  Faults& faults_;
  VariableMap values_;
  bool unsaved_ = false;
};

}  // namespace orlenta::runtime
