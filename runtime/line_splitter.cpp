/*
 * Cuts one line per call off the front of the remaining text. next() ends the line at a CR found
 * before the next line feed, else at that line feed, else at the end of the text.
 */
#include "runtime/line_splitter.h"

#include <cstring>

namespace orlenta::runtime {

const char* LineSplitter::nextLineFeed() {
  const char* begin = rest_.data();
  const char* end = begin + rest_.size();
  // A remembered position holds until the rest has moved past it. In "a\rb\rc\n" the line feed at
  // 5 serves all three lines.
  if (!lineFeedKnown_ || lineFeed_ < begin) {
    const void* found = std::memchr(begin, '\n', rest_.size());
    lineFeed_ = found != nullptr ? static_cast<const char*>(found) : end;
    lineFeedKnown_ = true;
  }
  return lineFeed_;
}

bool LineSplitter::next(std::string_view& line) {
  if (rest_.empty()) return false;
  const char* begin = rest_.data();
  const char* lf = nextLineFeed();
  const void* cr = std::memchr(begin, '\r', static_cast<size_t>(lf - begin));
  const char* stop = cr != nullptr ? static_cast<const char*>(cr) : lf;
  const size_t length = static_cast<size_t>(stop - begin);
  line = rest_.substr(0, length);
  size_t skip = 0;
  // At the end of the text stop must not be read.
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
