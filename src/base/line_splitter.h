#pragma once
// Splits text into lines ended by CRLF, LF or a lone CR; the last line may have no end.

#include <string>
#include <string_view>

namespace orlenta::runtime {

class LineSplitter {
 public:
  explicit LineSplitter(std::string_view text) : rest_(text) {}
  // The next line, a view into the text.
  bool next(std::string_view& line);
  bool next(std::string& line);

 private:
  // The next such character at or after the rest's start, or its end. Remembered, so that
  // text without CRs is searched for one once, and text of lone CRs is not searched to its
  // end for a line feed once per line.
  struct Next {
    char c;
    const char* at = nullptr;
  };
  const char* next(Next& n);

  std::string_view rest_;
  Next lineFeed_{'\n'};
  Next carriageReturn_{'\r'};
};

}  // namespace orlenta::runtime
