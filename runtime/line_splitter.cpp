#include "runtime/line_splitter.h"

namespace orlenta::runtime {

bool LineSplitter::next(std::string& line) {
  if (rest_.empty()) return false;
  const size_t end = rest_.find_first_of("\r\n");
  if (end == std::string_view::npos) {
    line.assign(rest_);
    rest_ = {};
    return true;
  }
  line.assign(rest_.substr(0, end));
  const size_t skip =
      rest_[end] == '\r' && end + 1 < rest_.size() && rest_[end + 1] == '\n' ? 2 : 1;
  rest_.remove_prefix(end + skip);
  return true;
}

}  // namespace orlenta::runtime
