/*
 * Splits a script line into words and shortens words for messages. splitWords walks the line once,
 * hands each quoted word to readQuoted and goes on at the offset it returns. Any breach of the
 * quoting rules throws, so a caller gets no partial list.
 */
#include "script/words.h"

namespace orlenta::script {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string shown(std::string_view word) {
  // Counted in bytes, without the three dots.
  constexpr size_t kLongest = 40;
  if (word.size() <= kLongest) return std::string(word);
  return std::string(word.substr(0, kLongest)) + "...";
}

namespace {

// Reads the quoted word starting at line[pos] == '"'; returns the offset after its closing quote.
size_t readQuoted(std::string_view line, size_t pos, std::string& text) {
  for (size_t i = pos + 1; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') return i + 1;
    // Only \" and \\ are escapes, so a Windows path such as "Parameter\Program.ini" reads as
    // written.
    if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
      // Steps onto the escaped character and adds it, so an escaped quote does not end the word.
      text += line[++i];
      continue;
    }
    text += c;
  }
  throw Malformed("unterminated quoted word");
}

}  // namespace

std::vector<Word> splitWords(std::string_view line, bool stopAtEquals) {
  std::vector<Word> words;
  size_t pos = 0;
  while (true) {
    while (pos < line.size() && isBlank(line[pos])) ++pos;
    // Checked after the blanks are skipped, so trailing blanks add no empty word and a blank line
    // gives an empty list.
    if (pos == line.size()) return words;
    Word word;
    if (line[pos] == '"') {
      word.quoted = true;
      pos = readQuoted(line, pos, word.text);
      if (pos < line.size() && !isBlank(line[pos]))
        throw Malformed("a quoted word must be followed by a blank");
    } else {
      const size_t begin = pos;
      while (pos < line.size() && !isBlank(line[pos])) {
        if (line[pos] == '"') throw Malformed("quote inside a word: " + shown(line.substr(begin)));
        ++pos;
      }
      word.text = std::string(line.substr(begin, pos - begin));
    }
    word.end = pos;
    // Has to be worked out before the move below, which leaves the text of the word unspecified.
    const bool equals = !word.quoted && word.text == "=";
    words.push_back(std::move(word));
    // The end of this last word is the offset just behind the equals sign.
    if (stopAtEquals && equals) return words;
  }
}

}  // namespace orlenta::script
