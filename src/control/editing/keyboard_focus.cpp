#include <array>

#include "control/editing/editing.h"

namespace orlenta {

namespace {

struct KeyCodeRow {
  int16_t key;
  int16_t code;
};

constexpr std::array<KeyCodeRow, 3> kKeyDownCodes{{
    {35, 2014},  // End
    {36, 2011},  // Home
    {46, 2013},  // Delete
}};

// Tested in order: characters 1 to 253 pass as themselves unless a row before gives them a
// code of their own; 0, 254 and anything beyond pass nothing.
constexpr int16_t kOwnCharacter = 0;
struct KeyPressRow {
  int16_t from, to;
  int16_t code;
};
constexpr std::array<KeyPressRow, 5> kKeyPressCodes{{
    {8, 8, 1008},    // backspace
    {13, 13, 1013},  // enter
    {27, 27, 1027},  // escape
    {38, 38, 254},   // "&"
    {1, 253, kOwnCharacter},
}};

constexpr std::array<KeyCodeRow, 2> kCursorCodes{{
    {0, 2020},  // cursor left
    {1, 2022},  // cursor right
}};

template <size_t N>
std::optional<int16_t> lookUp(const std::array<KeyCodeRow, N>& table, int16_t key) {
  for (const KeyCodeRow& row : table)
    if (row.key == key) return row.code;
  return std::nullopt;
}

void takeFocus(Instance& in, Procedure& p) {
  p.step([&] { element(in.el.PseudoTaste).setFocus(); });
}

// A key reaches the input line only while it is shown; a failed look at its visibility
// passes the key all the same.
void passToInputLine(Instance& in, Procedure& p, std::optional<int16_t> code) {
  if (p.when([&] { return toBoolean(element(in.el.EingabeZeile).visible()) == kTrue; })) {
    p.step([&] {
      if (code) element(in.el.EingabeZeile).keyInput(*code);
    });
  }
  takeFocus(in, p);
}

}  // namespace

std::optional<int16_t> keyDownCode(int16_t KeyCode) {
  return lookUp(kKeyDownCodes, KeyCode);
}

std::optional<int16_t> keyPressCode(int16_t KeyAscii) {
  for (const KeyPressRow& row : kKeyPressCodes)
    if (KeyAscii >= row.from && KeyAscii <= row.to)
      return row.code == kOwnCharacter ? KeyAscii : row.code;
  return std::nullopt;
}

std::optional<int16_t> cursorCode(int16_t Index) {
  return lookUp(kCursorCodes, Index);
}

void PseudoTaste_KeyDown(Instance& in, int16_t& KeyCode, int16_t& /*Shift*/) {
  Procedure p(in.ctx, __func__);
  passToInputLine(in, p, keyDownCode(KeyCode));
}

void PseudoTaste_KeyPress(Instance& in, int16_t& KeyAscii) {
  Procedure p(in.ctx, __func__);
  passToInputLine(in, p, keyPressCode(KeyAscii));
}

// The cursor keys move the input line's cursor whether it is shown or not.
void Cursor_Click(Instance& in, int16_t& Index) {
  Procedure p(in.ctx, __func__);
  takeFocus(in, p);
  const std::optional<int16_t> code = cursorCode(Index);
  if (code) p.step([&] { element(in.el.EingabeZeile).keyInput(*code); });
}

// The focus stays on PseudoTaste, so that the panel's keys keep reaching the input line.
void PseudoTaste_LostFocus(Instance& in) {
  Procedure p(in.ctx, __func__);
  takeFocus(in, p);
}

void UserControl_Click(Instance& in) {
  Procedure p(in.ctx, __func__);
  takeFocus(in, p);
}

void EingabeZeile_Click(Instance& in) {
  Procedure p(in.ctx, __func__);
  takeFocus(in, p);
}

}  // namespace orlenta
