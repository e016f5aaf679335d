#pragma once
// The panel services with the application's own editing permission: file names resolved as
// the folder's services resolve them, the permission asked of the application.

#include <orlenta/editing_permission.h>

#include <memory>
#include <string>

#include "model/faults.h"
#include "platform/services.h"

namespace orlenta::runtime {

class ApplicationPermission : public PanelServices {
 public:
  ApplicationPermission(std::shared_ptr<PanelServices> folder,
                        std::shared_ptr<EditingPermission> permission, Faults& faults)
      : folder_(std::move(folder)), permission_(std::move(permission)), faults_(faults) {}
  std::string ResolvePath(const std::string& name) override { return folder_->ResolvePath(name); }
  // Fault operation "QueryPermission"; what the application throws is a Failure with its text.
  bool QueryPermission() override;

 private:
  std::shared_ptr<PanelServices> folder_;
  std::shared_ptr<EditingPermission> permission_;
  Faults& faults_;
};

}  // namespace orlenta::runtime
