#pragma once
// Reading and writing the password level table, and enabling the footer around them.

#include <cstdint>
#include <string>

#include "control/instance/instance.h"
#include "control/support/procedure.h"

namespace orlenta {

// Fills the table from the process variables and brings the screen into the viewing state.
void WerteLesen(Instance& in);
// Writes the values of the table that were read or entered to the process variables and to
// "Parameter\Program.ini", and tells the operator which levels it left out.
void WerteSchreiben(Instance& in);
// True (any non-zero value) enables the footer keys in use, False disables them all.
void FußzeileFreigabe(Instance& in, int16_t& Freigabe);

// The picture file names of a level's four enabling keys, by flag value.
std::string keyboardPicture(const Instance& in, int16_t flag);
std::string keySwitchPicture(const Instance& in, int16_t flag);
// The picture file name of the exit key.
std::string exitPicture(const Instance& in);

// A footer key's code outside an edit: AktuelleMaschine * 100 + 1000 + the key number. From
// machine 318 on it leaves 16 bits and fails.
int16_t normalKeyCode(const InstanceState& s, int16_t key);

// Footer keys 10 and 11 back from OK and ESC to their configured picture and code, each
// operation a step of p. Reading and writing the settings both end an edit this way.
void normalFooterKeys(Instance& in, Procedure& p);

}  // namespace orlenta
