#pragma once
// The panel's keyboard codes for Qt's keys: the virtual-key code a KeyDown carries and the
// Windows-1252 codes a KeyPress carries, and back, for scripts that press keys.

#include <QKeyEvent>
#include <cstdint>
#include <vector>

namespace orlenta::qt {

// The KeyDown code and shift state of a Qt key; 0 for a key that has none.
int16_t keyCodeOf(int key);
// The Qt key that gives a KeyDown code: the first of Qt's keys keyCodeOf maps to it.
int qtKeyOf(int16_t keyCode);
int16_t shiftStateOf(Qt::KeyboardModifiers modifiers);
// The KeyPress codes of a key event's text, in Windows-1252; none for a character outside it.
std::vector<int16_t> keyPressCodesOf(const QKeyEvent& event);

}  // namespace orlenta::qt
