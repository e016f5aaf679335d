/*
 * Applies key codes to the text and its cursor, one byte a character. Edits by key go through
 * setText(), which raises `changed`; moving the cursor raises nothing, and Enter and Escape raise
 * `ended` while the line keeps its text.
 */
#include "model/input_line_model.h"

#include "base/cp1252.h"

namespace orlenta::runtime {

// Handing over the starting text is no change of the operator's: it raises no `changed`.
void InputLineModel::setStartText(const std::string& text) {
  startText_ = text;
  text_ = text;
  cursor_ = text.size();
}

void InputLineModel::setText(std::string text, size_t cursor) {
  // Compared before the old text is overwritten. The handler runs last, so it already sees the new
  // text and cursor.
  const bool differs = text != text_;
  text_ = std::move(text);
  cursor_ = cursor;
  if (differs && changed) changed();
}

void InputLineModel::key(int16_t code) {
  // Taken by value: a handler that alters the string leaves the line as it is.
  auto end = [&](std::string text) {
    if (ended) ended(text);
  };
  switch (code) {
    case 1008:
      if (cursor_ > 0) setText(text_.substr(0, cursor_ - 1) + text_.substr(cursor_), cursor_ - 1);
      return;
    case 1013:
      return end(text_);
    case 1027:
      return end(startText_);
    case 2011:
      cursor_ = 0;
      return;
    case 2013:
      if (cursor_ < text_.size())
        setText(text_.substr(0, cursor_) + text_.substr(cursor_ + 1), cursor_);
      return;
    case 2014:
      cursor_ = text_.size();
      return;
    case 2020:
      if (cursor_ > 0) --cursor_;
      return;
    case 2022:
      if (cursor_ < text_.size()) ++cursor_;
      return;
    default:
      break;
  }
  // The range is tested before the cast, which would turn 300 into 44, a comma.
  if (code < 1 || code > 254 || (code != 254 && !cp1252Printable(static_cast<unsigned char>(code))))
    return;
  if (static_cast<int>(text_.size()) >= laenge_) return;
  const char c = code == 254 ? '&' : static_cast<char>(static_cast<unsigned char>(code));
  setText(text_.substr(0, cursor_) + c + text_.substr(cursor_), cursor_ + 1);
}

}  // namespace orlenta::runtime
