#pragma once
// The panel services of a panel folder: file names resolved inside the folder, and the
// editing permission as the folder's process variables hold it.

#include <string>

#include "model/faults.h"
#include "platform/services.h"
#include "runtime/files/panel_folder.h"
#include "runtime/variables/variable_store.h"

namespace orlenta::runtime {

// PanelServices on a panel folder: ResolvePath refuses with Failure 52 what `resolve` refuses;
// QueryPermission answers from the permission variable, False when it is not set.
class FolderServices : public PanelServices {
 public:
  FolderServices(const PanelFolder& folder, VariableStore& variables, Faults& faults)
      : folder_(folder), variables_(variables), faults_(faults) {}
  // Fault operations "ResolvePath" (argument the name) and "QueryPermission".
  std::string ResolvePath(const std::string& name) override;
  bool QueryPermission() override;

 private:
  const PanelFolder& folder_;
  VariableStore& variables_;
  Faults& faults_;
};

}  // namespace orlenta::runtime
