#pragma once
// Splits text into lines ended by CRLF, LF or a lone CR; the last line may have no end.

#include <string>
#include <string_view>

namespace orlenta::runtime {

class LineSplitter {
 public:
  explicit LineSplitter(std::string_view text) : rest_(text) {}
  bool next(std::string& line);

 private:
  std::string_view rest_;
};

}  // namespace orlenta::runtime
