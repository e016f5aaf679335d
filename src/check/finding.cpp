#include "check/finding.h"

namespace orlenta::check {

std::string formatFinding(const Finding& f) {
  std::string out = f.file.empty() ? std::string(".") : f.file;
  if (f.line > 0) out += ":" + std::to_string(f.line);
  return out + (f.warning ? ": warning: " : ": ") + f.message;
}

}  // namespace orlenta::check
