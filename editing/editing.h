#pragma once
// The editing interaction: the change signal, the footer keys, the keyboard focus, the
// password entry and the enabling toggles. Every handler reports its failures and returns.

#include <cstdint>
#include <string>

#include "settings/instance.h"

namespace orlenta {

// Change signal and footer keys.
void KeyClick(Instance& in, int16_t& Index, int16_t& Kennung);
void Fußzeile_TasteClick(Instance& in, int16_t& Taste);

// Keyboard focus and the keys that reach the input line through the focus key.
void PseudoTaste_KeyDown(Instance& in, int16_t& KeyCode, int16_t& Shift);
void PseudoTaste_KeyPress(Instance& in, int16_t& KeyAscii);
void PseudoTaste_LostFocus(Instance& in);
void Cursor_Click(Instance& in, int16_t& Index);
void UserControl_Click(Instance& in);
void EingabeZeile_Click(Instance& in);

// Password entry.
void PasswortAusgabe_Click(Instance& in, int16_t& Index);
void EingabeZeile_Aenderung(Instance& in);
void EingabeZeile_Ende(Instance& in, std::string& Text);

// Enabling toggles.
void Tastatur_Click(Instance& in, int16_t& Index);
void SchlüsselSchalter1_Click(Instance& in, int16_t& Index);
void SchlüsselSchalter2_Click(Instance& in, int16_t& Index);
void SchlüsselSchalter3_Click(Instance& in, int16_t& Index);

}  // namespace orlenta
