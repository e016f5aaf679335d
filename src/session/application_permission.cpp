/*
 * Asks the application for its editing permission and turns whatever it throws into a Failure with
 * the source "Application".
 */
#include "session/application_permission.h"

#include <exception>

#include "base/failure.h"

namespace orlenta::runtime {

bool ApplicationPermission::QueryPermission() {
  // Outside the try, so that a Failure thrown here keeps its own number.
  faults_.check("QueryPermission");
  try {
    return permission_->editingPermitted();
  } catch (const std::exception& e) {
    throw Failure(err::kInternal, e.what(), "Application");
  } catch (...) {
    throw Failure(err::kInternal, "Unknown failure", "Application");
  }
}

}  // namespace orlenta::runtime
