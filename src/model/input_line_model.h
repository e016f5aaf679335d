#pragma once
// What the maker's input line does with the key input codes, without any toolkit: a line of
// at most `laenge` characters with a cursor. Hosts draw it masked; it never shows its text.

#include <cstdint>
#include <functional>
#include <string>

namespace orlenta::runtime {

class InputLineModel {
 public:
  // The most characters the panel's input line takes: the longest password.
  static constexpr int kLongestText = 10;
  explicit InputLineModel(int laenge = kLongestText) : laenge_(laenge) {}

  // Key input codes: a printable character of the code page 32 to 253 (control codes and
  // the code page's undefined bytes do nothing), 254 for "&", 1008 backspace, 1013 Enter (ends the
  // entry with the text), 1027 Escape (ends it with the starting text), 2011 Home,
  // 2013 Delete, 2014 End, 2020 and 2022 the cursor left and right. Others do nothing.
  void key(int16_t code);
  void setStartText(const std::string& text);

  const std::string& text() const { return text_; }
  size_t cursor() const { return cursor_; }
  size_t length() const { return text_.size(); }

  std::function<void()> changed;                 // the text changed
  std::function<void(std::string& text)> ended;  // the entry was finished

 private:
  void setText(std::string text, size_t cursor);

  int laenge_;
  std::string text_;
  std::string startText_;
  size_t cursor_ = 0;
};

}  // namespace orlenta::runtime
