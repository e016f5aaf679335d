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

bool WatchedFiles::takeFailure() {
  return std::exchange(failed_, false);
}

void tellNotSaved(MessageBoxes& boxes, const std::optional<std::string>& text) noexcept {
  try {
    boxes.showMessage(text && !text->empty() ? *text : kNotSavedFallback);
  } catch (...) {
    // A message box that cannot open: the report has gone to the error-message server.
  }
}

}  // namespace orlenta::runtime
