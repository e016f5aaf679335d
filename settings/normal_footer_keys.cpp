/*
 * Puts the footer's OK and Esc keys into their normal state: OK grey and disabled, both with
 * picture and code. The steps join the caller's procedure.
 */
#include "settings/settings.h"

namespace orlenta {

int16_t normalerTastenCode(const InstanceState& s, int16_t taste) {
  // Machine 3 and key 2 give 3 * 100 + 1000 + 2 = 1302.
  return i16::add(i16::add(i16::mul(s.AktuelleMaschine, 100), 1000), taste);
}

void normaleFussTasten(Instance& in, Procedure& p) {
  InstanceState& s = in.s;
  p.step([&] { element(in.el.Fußzeile).setKeyColour(kOkTaste, kHellgrau); });
  p.step([&] { element(in.el.Fußzeile).setKeyEnabled(kOkTaste, false); });
  p.step([&] { element(in.el.Fußzeile).setKeyPicture(kOkTaste, s.FussTasten(kOkTaste).Bild); });
  p.step([&] { element(in.el.Fußzeile).setKeyPicture(kEscTaste, exitBild(in)); });
  p.step([&] { element(in.el.Fußzeile).setKeyCode(kOkTaste, normalerTastenCode(s, kOkTaste)); });
  p.step([&] { element(in.el.Fußzeile).setKeyCode(kEscTaste, normalerTastenCode(s, kEscTaste)); });
}

}  // namespace orlenta
