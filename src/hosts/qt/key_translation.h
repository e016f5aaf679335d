#pragma once
// The panel's keyboard codes for Qt's keys: the virtual-key code a KeyDown carries and the
// Windows-1252 codes a KeyPress carries, and back, for scripts and the keypad that press keys
// and touch elements as an operator would.

#include <QKeyEvent>
#include <QWidget>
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

// The Qt key a keyboard gives with a character, where it has one of its own; Key_unknown else.
int qtKeyOfCharacter(char32_t c);

// A press and a release at the widget's centre, as a finger on the panel gives them; nothing
// for a widget that is missing or disabled.
void touchAtCentre(QWidget* widget);

}  // namespace orlenta::qt
