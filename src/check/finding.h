#pragma once
// One thing wrong with a panel folder, printed as "file:line: message" the way compilers and
// editors understand it.

#include <string>
#include <vector>

namespace orlenta::check {

struct Finding {
  std::string file;  // relative to the panel folder, with "/"
  int line = 0;      // 0: the file as a whole
  std::string message;
  // A warning is printed as "warning: ..." and leaves the exit status clean.
  bool warning = false;
  bool operator==(const Finding&) const = default;
};

std::string formatFinding(const Finding& finding);

using Findings = std::vector<Finding>;

}  // namespace orlenta::check
