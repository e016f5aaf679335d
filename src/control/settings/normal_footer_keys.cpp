#include "control/settings/settings.h"

namespace orlenta {

int16_t normalKeyCode(const InstanceState& s, int16_t taste) {
  return i16::add(i16::add(i16::mul(s.AktuelleMaschine, 100), 1000), taste);
}

void normalFooterKeys(Instance& in, Procedure& p) {
  InstanceState& s = in.s;
  p.step([&] { element(in.el.Fußzeile).setKeyColour(kOkTaste, kHellgrau); });
  p.step([&] { element(in.el.Fußzeile).setKeyEnabled(kOkTaste, false); });
  p.step([&] { element(in.el.Fußzeile).setKeyPicture(kOkTaste, s.FussTasten(kOkTaste).Bild); });
  p.step([&] { element(in.el.Fußzeile).setKeyPicture(kEscTaste, exitPicture(in)); });
  p.step([&] { element(in.el.Fußzeile).setKeyCode(kOkTaste, normalKeyCode(s, kOkTaste)); });
  p.step([&] { element(in.el.Fußzeile).setKeyCode(kEscTaste, normalKeyCode(s, kEscTaste)); });
}

}  // namespace orlenta
