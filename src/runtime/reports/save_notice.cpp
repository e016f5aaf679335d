#include "runtime/reports/save_notice.h"

#include <utility>

namespace orlenta::runtime {

void WatchedFiles::replaceContents(const std::string& path, const std::string& contents) {
  try {
    if (beforeWrite) beforeWrite(path, contents);
    files_.replaceContents(path, contents);
  } catch (...) {
    failed_ = true;
    behind_.insert(path);
    throw;
  }
  behind_.erase(path);
}

void WatchedFiles::writeRefused(const std::string& path) {
  failed_ = true;
  if (!path.empty()) behind_.insert(path);
  files_.writeRefused(path);
}

bool WatchedFiles::takeFailure() {
  return std::exchange(failed_, false);
}

}  // namespace orlenta::runtime
