/*
 * Builds the pages of keys once, in the constructor; after that only the page number and the shift
 * flag change. A touched key goes to press(), which either changes that state or returns a stroke.
 * pathTo() works the other way: from a key's name it finds the touches that lead there from the
 * present state, without changing it. Both sides use textOf(), so the names a host shows are the
 * names the search matches.
 */
#include "model/keypad_model.h"

#include <algorithm>

#include "base/cp1252.h"
#include "base/text.h"
#include "model/display_config_entry.h"

namespace orlenta::runtime {

namespace {

using Kind = KeypadKey::Kind;

// The full layout: 13 columns, 4 rows. The function keys stand at the same place on every
// page; the characters fill the slots between them.
constexpr int kFullColumns = 13;
constexpr int kNumericColumns = 4;

struct Slot {
  int row, column;
};

// The slots of a page of characters, in the order they are filled: 41 a page.
std::vector<Slot> characterSlots() {
  // 12 in row 0, 11 in each of rows 1 and 2 and 7 in row 3 make the 41. addFunctionKeys() uses the
  // places left free; a slot added here alone would put two keys on one place.
  std::vector<Slot> slots;
  for (int c = 0; c < 12; ++c) slots.push_back({0, c});
  for (int r = 1; r <= 2; ++r)
    for (int c = 0; c < 11; ++c) slots.push_back({r, c});
  for (int c = 2; c <= 8; ++c) slots.push_back({3, c});
  return slots;
}

KeypadKey function(Kind kind, int row, int column, int span = 1) {
  return {kind, 0, 0, row, column, span};
}

KeypadKey character(char32_t c, char32_t shifted, int row, int column, int span = 1) {
  return {Kind::Character, c, shifted, row, column, span};
}

// Every page of the full layout has these.
void addFunctionKeys(std::vector<KeypadKey>& page) {
  page.push_back(function(Kind::Backspace, 0, 12));
  page.push_back(function(Kind::Enter, 1, 11, 2));
  page.push_back(function(Kind::Escape, 2, 11, 2));
  page.push_back(function(Kind::Shift, 3, 0));
  page.push_back(function(Kind::Symbols, 3, 1));
  page.push_back(character(U' ', U' ', 3, 9, 2));
  page.push_back(function(Kind::Left, 3, 11));
  page.push_back(function(Kind::Right, 3, 12));
}

// The capital of a letter where the code page holds both; the character itself otherwise.
char32_t upperOf(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 0x20;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;  // à..þ, not ÷
  switch (c) {
    case 0x0161:  // š
    case 0x0153:  // œ
    case 0x017E:  // ž
      return c - 1;
    case 0x00FF:  // ÿ
      return 0x0178;
    default:
      return c;
  }
}

// The language's own letters on page one, beside the digits and the letter rows: four slots.
std::u32string ownLetters(std::string_view language) {
  if (language == "de") return U"ßüöä";
  return {};
}

std::vector<KeypadKey> letterPage(std::string_view language) {
  const bool german = language == "de";
  const std::u32string rows[3] = {german ? U"qwertzuiop" : U"qwertyuiop", U"asdfghjkl",
                                  german ? U"yxcvbnm" : U"zxcvbnm"};
  std::vector<KeypadKey> page;
  const std::u32string digits = U"1234567890";
  for (int i = 0; i < 10; ++i) page.push_back(character(digits[i], digits[i], 0, i));
  for (int r = 0; r < 3; ++r) {
    // The last letter row starts at column 2, behind Shift and Symbols; its seven letters end at
    // column 8, before the space.
    const int first = r == 2 ? 2 : 0;
    for (size_t i = 0; i < rows[r].size(); ++i)
      page.push_back(character(rows[r][i], upperOf(rows[r][i]), r + 1, first + int(i)));
  }
  const std::u32string own = ownLetters(language);
  // In the order of ownLetters(): ß after the 0, ü after the p, ö and ä after the l. Without own
  // letters these places stay empty.
  const Slot ownSlots[4] = {{0, 10}, {1, 10}, {2, 9}, {2, 10}};
  for (size_t i = 0; i < own.size() && i < 4; ++i)
    page.push_back(character(own[i], upperOf(own[i]), ownSlots[i].row, ownSlots[i].column));
  page.push_back(character(U'€', U'€', 0, 11));
  addFunctionKeys(page);
  return page;
}

// The characters of the pages after the first: the ASCII symbols, then the code page's other
// characters, a letter with its capital on one key.
std::vector<std::pair<char32_t, char32_t>> otherCharacters(const std::vector<KeypadKey>& first) {
  auto onFirst = [&](char32_t c) {
    return std::any_of(first.begin(), first.end(), [&](const KeypadKey& k) {
      return k.kind == Kind::Character && (k.character == c || k.shifted == c);
    });
  };
  std::vector<char32_t> all;
  // Starts past the space, which addFunctionKeys() puts on each page, and stops before 0xFE and
  // 0xFF, þ and ÿ.
  for (unsigned code = 0x21; code <= 0xFD; ++code) {
    const char32_t c = cp1252Character(static_cast<unsigned char>(code));
    const bool printable = (c > 0x20 && c < 0x7F) || c >= 0xA0;
    if (printable && !onFirst(c)) all.push_back(c);
  }
  auto present = [&](char32_t c) { return std::find(all.begin(), all.end(), c) != all.end(); };
  std::vector<std::pair<char32_t, char32_t>> keys;
  for (char32_t c : all) {
    // A capital is dropped when its small letter is in the list: É goes on the key of é. Þ and Ÿ
    // keep keys of their own, since þ and ÿ are not in it.
    const bool capitalOfAnother = std::any_of(
        all.begin(), all.end(), [&](char32_t lower) { return lower != c && upperOf(lower) == c; });
    if (capitalOfAnother) continue;
    const char32_t upper = upperOf(c);
    keys.emplace_back(c, present(upper) ? upper : c);
  }
  return keys;
}

std::vector<std::vector<KeypadKey>> fullPages(std::string_view language) {
  std::vector<std::vector<KeypadKey>> pages{letterPage(language)};
  const auto others = otherCharacters(pages.front());
  const std::vector<Slot> slots = characterSlots();
  for (size_t i = 0; i < others.size(); ++i) {
    // Opening a page completes the one before with its function keys, except page one, which has
    // them already; the last is completed after the loop. For "de" 116 keys remain, giving pages
    // of 41, 41 and 34 besides the space, four pages in all.
    if (i % slots.size() == 0) {
      if (pages.size() > 1) addFunctionKeys(pages.back());
      pages.emplace_back();
    }
    const Slot s = slots[i % slots.size()];
    pages.back().push_back(character(others[i].first, others[i].second, s.row, s.column));
  }
  addFunctionKeys(pages.back());
  return pages;
}

std::vector<KeypadKey> numericPage() {
  // There is no Shift or Symbols here, so pressing the pad's keys never changes the page or the
  // shift. Row 3, column 3 stays empty.
  std::vector<KeypadKey> page;
  const std::u32string rows[3] = {U"789", U"456", U"123"};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) page.push_back(character(rows[r][c], rows[r][c], r, c));
  page.push_back(function(Kind::Backspace, 0, 3));
  page.push_back(function(Kind::Escape, 1, 3));
  page.push_back(function(Kind::Enter, 2, 3));
  page.push_back(function(Kind::Left, 3, 0));
  page.push_back(character(U'0', U'0', 3, 1));
  page.push_back(function(Kind::Right, 3, 2));
  return page;
}

std::string utf8Of(char32_t c) {
  if (auto code = cp1252Code(c)) return cp1252ToUtf8(std::string(1, static_cast<char>(*code)));
  return {};
}

std::string textOf(const KeypadKey& key, bool shift) {
  switch (key.kind) {
    case Kind::Character:
      return utf8Of(shift ? key.shifted : key.character);
    case Kind::Shift:
      return "Shift";
    case Kind::Symbols:
      return "Symbols";
    case Kind::Backspace:
      return "Backspace";
    case Kind::Enter:
      return "Enter";
    case Kind::Escape:
      return "Escape";
    case Kind::Left:
      return "Left";
    case Kind::Right:
      return "Right";
  }
  return {};
}

}  // namespace

std::optional<KeypadLayout> keypadLayoutNamed(std::string_view name) {
  const std::string upper = upperCase(trimBlanks(name));
  if (upper == "FULL") return KeypadLayout::Full;
  if (upper == "NUMERIC") return KeypadLayout::Numeric;
  return std::nullopt;
}

std::string_view keypadLayoutName(KeypadLayout layout) {
  return layout == KeypadLayout::Numeric ? "numeric" : "full";
}

KeypadLayout keypadLayoutOf(std::string_view displayConfig) {
  const auto value = displayConfigEntry(displayConfig, kKeypadSection, kKeypadLayoutKey);
  return value ? keypadLayoutNamed(*value).value_or(KeypadLayout::Full) : KeypadLayout::Full;
}

KeypadModel::KeypadModel(KeypadLayout layout, std::string_view language)
    : layout_(layout),
      pages_(layout == KeypadLayout::Numeric ? std::vector<std::vector<KeypadKey>>{numericPage()}
                                             : fullPages(language)) {
  // Row by row, left to right: the order the dumps list them in.
  for (auto& page : pages_)
    std::sort(page.begin(), page.end(), [](const KeypadKey& a, const KeypadKey& b) {
      return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
}

int KeypadModel::columns() const {
  return layout_ == KeypadLayout::Numeric ? kNumericColumns : kFullColumns;
}

void KeypadModel::reset() {
  page_ = 0;
  shift_ = false;
}

std::optional<KeypadStroke> KeypadModel::press(const KeypadKey& key) {
  using S = KeypadStroke::Kind;
  switch (key.kind) {
    case Kind::Shift:
      shift_ = !shift_;
      return std::nullopt;
    case Kind::Symbols:
      // Goes round: with four pages, page 3 leads back to page 0. pathTo() relies on this and on
      // the release of the shift.
      page_ = (page_ + 1) % pages_.size();
      shift_ = false;
      return std::nullopt;
    case Kind::Character: {
      // Read before the shift is released, or a capital would come out small.
      const char32_t c = shift_ ? key.shifted : key.character;
      shift_ = false;
      return KeypadStroke{S::Character, c};
    }
    case Kind::Backspace:
      return KeypadStroke{S::Backspace, 0};
    case Kind::Enter:
      return KeypadStroke{S::Enter, 0};
    case Kind::Escape:
      return KeypadStroke{S::Escape, 0};
    case Kind::Left:
      return KeypadStroke{S::Left, 0};
    case Kind::Right:
      return KeypadStroke{S::Right, 0};
  }
  return std::nullopt;
}

std::string KeypadModel::text(const KeypadKey& key) const {
  return textOf(key, shift_);
}

std::vector<std::string> KeypadModel::allTexts() const {
  std::vector<std::string> texts;
  for (const auto& page : pages_) {
    for (const KeypadKey& k : page) texts.push_back(textOf(k, false));
    // A page without such a key is listed once, so the PIN pad gives 15 texts; otherwise the
    // second pass repeats the function keys too.
    const bool shiftable = std::any_of(page.begin(), page.end(), [](const KeypadKey& k) {
      return k.kind == Kind::Character && k.shifted != k.character;
    });
    if (shiftable)
      for (const KeypadKey& k : page) texts.push_back(textOf(k, true));
  }
  return texts;
}

std::optional<KeypadKey> KeypadModel::onPage(size_t page, std::string_view name,
                                             bool& needsShift) const {
  // Unshifted texts are tried first. "Ä" fits no key in that round and matches the ä key in the
  // second, which sets needsShift.
  for (bool shift : {false, true})
    for (const KeypadKey& k : pages_[page]) {
      if (textOf(k, shift) != name) continue;
      // A function key works in either state, and so does a key that shift does not change.
      const bool changes = k.kind == Kind::Character && k.shifted != k.character;
      // For a key that shift leaves alone, this gives the state pathTo() will find there, so that
      // it adds no Shift: the present one on this page, false on others, where Symbols has
      // released it.
      needsShift = changes ? shift : (page == page_ ? shift_ : false);
      return k;
    }
  return std::nullopt;
}

std::vector<KeypadKey> KeypadModel::pathTo(std::string_view name) const {
  // The search goes forward from the current page, so `step` is also the number of Symbols
  // touches. From page 3 of 4, a name on page 1 is found at step 2, by way of page 0.
  for (size_t step = 0; step < pages_.size(); ++step) {
    const size_t page = (page_ + step) % pages_.size();
    bool needsShift = false;
    const auto key = onPage(page, name, needsShift);
    if (!key) continue;
    std::vector<KeypadKey> path;
    // Takes the Symbols key of each page passed. The PIN pad has none, but with its single page
    // `step` stays 0 and this loop does not run.
    for (size_t i = 0; i < step; ++i)
      path.push_back(*std::find_if(pages_[(page_ + i) % pages_.size()].begin(),
                                   pages_[(page_ + i) % pages_.size()].end(),
                                   [](const KeypadKey& k) { return k.kind == Kind::Symbols; }));
    const bool shiftNow = step == 0 ? shift_ : false;
    // Shift toggles, so it is needed whenever the two states differ: with shift on, "a" takes a
    // Shift first to let it go. The key is built here, so its row and column must agree with
    // addFunctionKeys().
    if (needsShift != shiftNow) path.push_back(function(Kind::Shift, 3, 0));
    path.push_back(*key);
    return path;
  }
  return {};
}

std::string keypadTitle(int level, std::string text) {
  // Only the first "%1" is replaced; a text without one comes back unchanged.
  const size_t at = text.find("%1");
  if (at != std::string::npos) text.replace(at, 2, std::to_string(level));
  return text;
}

}  // namespace orlenta::runtime
