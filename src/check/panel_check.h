#pragma once
// Checks a panel folder before it goes onto a machine: the pictures the screen can name, the
// display configuration, the language texts and the process-variable file.
//
//   check::CheckResult r = check::checkPanel("/srv/panel", qtPictureLoader);
//   for (const auto& f : r.findings) std::puts(check::formatFinding(f).c_str());
//   return check::exitStatus(r);

#include <string>

#include "check/finding.h"
#include "platform/system.h"

namespace orlenta::check {

struct CheckResult {
  Findings findings;
  // The folder itself could not be read; `findings` then holds why.
  bool unreadable = false;
};

// 0 clean, 1 with findings, 2 when the folder cannot be read.
int exitStatus(const CheckResult& result);

// `pictures` loads each picture the way the host will; `ocxName` names the display
// configuration and the picture folder ("Orlenta": Orlenta\Orlenta.ini).
CheckResult checkPanel(const std::string& folder, PictureLoader& pictures,
                       const std::string& ocxName);
// With the component's own name.
CheckResult checkPanel(const std::string& folder, PictureLoader& pictures);

}  // namespace orlenta::check
