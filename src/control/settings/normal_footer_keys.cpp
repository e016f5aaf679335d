/*
 * Ends the OK and ESC roles of the last two footer keys, one step for each operation. Key 10 is
 * left grey and disabled until FußzeileFreigabe enables it again.
 */
#include "control/settings/settings.h"

namespace orlenta {

// Machine 3 and key 10 give 300 + 1000 + 10 = 1310.
int16_t normalKeyCode(const InstanceState& s, int16_t key) {
  return i16::add(i16::add(i16::mul(s.AktuelleMaschine, 100), 1000), key);
}

void normalFooterKeys(Instance& in, Procedure& p) {
  InstanceState& s = in.s;
  p.step([&] { element(in.el.Fußzeile).setKeyColour(kOkKey, kLightGrey); });
  p.step([&] { element(in.el.Fußzeile).setKeyEnabled(kOkKey, false); });
  p.step([&] { element(in.el.Fußzeile).setKeyPicture(kOkKey, s.FussTasten(kOkKey).Bild); });
  p.step([&] { element(in.el.Fußzeile).setKeyPicture(kEscKey, exitPicture(in)); });
  p.step([&] { element(in.el.Fußzeile).setKeyCode(kOkKey, normalKeyCode(s, kOkKey)); });
  p.step([&] { element(in.el.Fußzeile).setKeyCode(kEscKey, normalKeyCode(s, kEscKey)); });
}

}  // namespace orlenta
