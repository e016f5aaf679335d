#pragma once
// Splits text into lines ended by CRLF, LF or a lone CR; the last line may have no end.

#include <string>
#include <string_view>

namespace orlenta::runtime {

class LineSplitter {
 public:
  explicit LineSplitter(std::string_view text)
      : rest_(text), lineFeed_(text.data()), lineFeedKnown_(false) {}
  // The next line, a view into the text.
  bool next(std::string_view& line);
  bool next(std::string& line);

 private:
  // The next line feed at or after the rest's start, or its end. Remembered, so that text of
  // lone CRs is not searched to its end once per line.
  const char* nextLineFeed();

  std::string_view rest_;
  const char* lineFeed_;
  bool lineFeedKnown_;
};

}  // namespace orlenta::runtime
