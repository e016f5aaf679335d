/*
 * Resolves file names in the panel folder and answers the permission query from a process
 * variable; both ask the fault list first, so an armed fault strikes before any real work.
 */
#include "session/folder_services.h"

#include "base/failure.h"
#include "base/variant.h"

namespace orlenta::runtime {

std::string FolderServices::ResolvePath(const std::string& name) {
  faults_.check("ResolvePath", name);
  auto path = folder_.resolve(name);
  if (!path)
    throw Failure(err::kBadFileName, standardDescription(err::kBadFileName), "PanelServices");
  return *path;
}

bool FolderServices::QueryPermission() {
  faults_.check("QueryPermission");
  auto value = variables_.find(hostvars::kBearbeitungErlaubt);
  // A variable that is missing, empty or null means no permission.
  if (!value || value->isEmpty() || value->isNull()) return false;
  return toBoolean(*value) != 0;
}

}  // namespace orlenta::runtime
