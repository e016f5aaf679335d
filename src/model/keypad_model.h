#pragma once
// The on-screen keypad without any toolkit: its pages and keys, the shift state, which
// character each key gives, the layout the display configuration chooses and the title that
// names the level whose password is typed. A host paints the keys of the current page, passes
// a touched key to press() and delivers the stroke it returns as the panel's keyboard would.
//
// The full layout reaches every character the input line takes (the printable characters of
// Windows-1252 but for the two it cannot take, þ and ÿ): digits, letters with shift and the
// language's own letters and € on the first page, then pages of symbols and of the code
// page's other characters. The numeric layout is a PIN pad: digits, Backspace, Enter, ESC and
// the cursor keys. Keys stand in a grid, left to right in every language.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orlenta::runtime {

// The panel's setting that turns the keypad on (Boolean), beside the host's own option.
inline constexpr const char* kKeypadVariable = "Ch-1.param_client<.tastenfeld>";

// [Keypad] Layout= of the display configuration.
inline constexpr const char* kKeypadSection = "Keypad";
inline constexpr const char* kKeypadLayoutKey = "Layout";

enum class KeypadLayout { Full, Numeric };

// "full" or "numeric", any letter case; nullopt for anything else.
std::optional<KeypadLayout> keypadLayoutNamed(std::string_view name);
std::string_view keypadLayoutName(KeypadLayout layout);
// The layout `[Keypad] Layout=` of the display configuration asks for: full unless numeric.
KeypadLayout keypadLayoutOf(std::string_view displayConfig);

struct KeypadKey {
  enum class Kind { Character, Shift, Symbols, Backspace, Enter, Escape, Left, Right };
  Kind kind = Kind::Character;
  char32_t character = 0;  // a character key: what it types
  char32_t shifted = 0;    // and with shift (the same where shift changes nothing)
  int row = 0, column = 0, span = 1;
};

// What a key sends on to the screen.
struct KeypadStroke {
  enum class Kind { Character, Backspace, Enter, Escape, Left, Right };
  Kind kind = Kind::Character;
  char32_t character = 0;
};

class KeypadModel {
 public:
  // `language` is the panel's language code ("de"), which chooses the letters of page one.
  KeypadModel(KeypadLayout layout, std::string_view language);

  KeypadLayout layout() const { return layout_; }
  size_t pageCount() const { return pages_.size(); }
  size_t page() const { return page_; }
  bool shift() const { return shift_; }
  int columns() const;
  int rows() const { return 4; }
  // The keys of the current page.
  const std::vector<KeypadKey>& keys() const { return pages_[page_]; }

  // The first page without shift, as every entry starts.
  void reset();
  // Shift and Symbols change the state; every other key gives a stroke. A character key
  // releases the shift, as a keyboard's shift key is let go.
  std::optional<KeypadStroke> press(const KeypadKey& key);

  // The text of a key as the dumps and scripts name it: its character (with the current
  // shift), or "Shift", "Symbols", "Backspace", "Enter", "Escape", "Left", "Right".
  std::string text(const KeypadKey& key) const;
  // The texts of every key on every page, the pages in order, each once without and, where
  // shift changes it, once with shift; a page's keys row by row, left to right.
  std::vector<std::string> allTexts() const;

  // The keys an operator touches, in order, from the current state, to press the key named
  // `name` (UTF-8: a character, or a key's name as text() gives it): Symbols until its page,
  // Shift where the character needs it, then the key. Empty when no key gives it.
  std::vector<KeypadKey> pathTo(std::string_view name) const;

 private:
  std::optional<KeypadKey> onPage(size_t page, std::string_view name, bool& needsShift) const;

  KeypadLayout layout_;
  std::vector<std::vector<KeypadKey>> pages_;
  size_t page_ = 0;
  bool shift_ = false;
};

// The keypad's title from the language text texts::kKeypadTitle as shown: its "%1" the level.
std::string keypadTitle(int level, std::string text);

}  // namespace orlenta::runtime
