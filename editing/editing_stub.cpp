/*
 * Empty bodies for the handlers that editing/editing.h declares, so a program links against them
 * while clicks, keys and entries do nothing here. Arguments taken by reference come back as the
 * caller passed them.
 */
#include "editing/editing.h"

namespace orlenta {
void KeyClick(Instance&, int16_t&, int16_t&) {}
void Fußzeile_TasteClick(Instance&, int16_t&) {}
void PseudoTaste_KeyDown(Instance&, int16_t&, int16_t&) {}
void PseudoTaste_KeyPress(Instance&, int16_t&) {}
void PseudoTaste_LostFocus(Instance&) {}
void Cursor_Click(Instance&, int16_t&) {}
void UserControl_Click(Instance&) {}
void EingabeZeile_Click(Instance&) {}
void PasswortAusgabe_Click(Instance&, int16_t&) {}
void EingabeZeile_Aenderung(Instance&) {}
void EingabeZeile_Ende(Instance&, std::string&) {}
void Tastatur_Click(Instance&, int16_t&) {}
void SchlüsselSchalter1_Click(Instance&, int16_t&) {}
void SchlüsselSchalter2_Click(Instance&, int16_t&) {}
void SchlüsselSchalter3_Click(Instance&, int16_t&) {}
}  // namespace orlenta
