#pragma once
// The editing interaction: the change signal, the footer keys, the keyboard focus, the
// password entry and the enabling toggles. Every handler reports its failures and returns.

#include <cstdint>
#include <optional>
#include <string>

#include "control/instance/instance.h"
#include "control/support/procedure.h"

namespace orlenta {

// Change signal and footer keys.
void KeyClick(Instance& in, int16_t& Index, int16_t& Kennung);
void Fußzeile_TasteClick(Instance& in, int16_t& key);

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

// Helpers shared by the handlers.

// True when Index names a level the operator may operate: 1 to AktuelleStufe and 1 to 5. The
// handlers do not rely on disabled elements raising no events.
bool isOperableLevel(const InstanceState& s, int16_t Index);
// The language text "Standard.15000" in a message box, as one step of p.
void tellEditingRefused(Instance& in, Procedure& p);
// The four keys and the password field of column i, in this order, each a step of p.
void enableColumn(Instance& in, Procedure& p, int16_t i, bool enabled);

// The input line's key input code for a key of the hardware keyboard, or none.
std::optional<int16_t> keyDownCode(int16_t KeyCode);
std::optional<int16_t> keyPressCode(int16_t KeyAscii);
std::optional<int16_t> cursorCode(int16_t Index);

}  // namespace orlenta
