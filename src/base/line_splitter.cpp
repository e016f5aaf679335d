/*
 * Cuts one line at a time off the front of rest_, ending it at the nearer of two remembered
 * line-end positions.
 */
#include "base/line_splitter.h"

#include <algorithm>
#include <cstring>

namespace orlenta::runtime {

const char* LineSplitter::next(Next& n) {
  const char* begin = rest_.data();
  // A remembered position stays good until the rest starts behind it; the end of the text stands
  // for none found.
  if (n.at == nullptr || n.at < begin) {
    const void* found = std::memchr(begin, n.c, rest_.size());
    n.at = found != nullptr ? static_cast<const char*>(found) : begin + rest_.size();
  }
  return n.at;
}

bool LineSplitter::next(std::string_view& line) {
  if (rest_.empty()) return false;
  const char* begin = rest_.data();
  const char* stop = std::min(next(lineFeed_), next(carriageReturn_));
  const size_t length = static_cast<size_t>(stop - begin);
  line = rest_.substr(0, length);
  size_t skip = 0;
  // For "a\r\nb" the skip is 2; an unended last line skips nothing.
  if (length < rest_.size())
    skip = *stop == '\r' && length + 1 < rest_.size() && stop[1] == '\n' ? 2 : 1;
  rest_.remove_prefix(length + skip);
  return true;
}

bool LineSplitter::next(std::string& line) {
  std::string_view view;
  if (!next(view)) return false;
  line.assign(view);
  return true;
}

}  // namespace orlenta::runtime
