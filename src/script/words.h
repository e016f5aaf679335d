#pragma once
// The words of one script line: blanks (spaces and tabs) separate them; a word in double
// quotes may hold blanks, with \" and \\ for a quote and a backslash.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orlenta::script {

// A line that cannot be a step; what() is the reason shown to the script's author.
class Malformed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Word {
  std::string text;  // quotes and escapes removed
  bool quoted = false;
  size_t end = 0;  // offset just after the word in the line
};

// Throws Malformed for an unterminated quoted word or a quote inside a word. With
// stopAtEquals the split ends after the first unquoted word "=", so that what follows it can be
// taken as it stands.
std::vector<Word> splitWords(std::string_view line, bool stopAtEquals = false);

bool isBlank(char c);

// A word as it may be quoted in a reason: shortened, so that a long line gives a short reason.
std::string shown(std::string_view word);

}  // namespace orlenta::script
