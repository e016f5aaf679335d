#include "settings/settings.h"

namespace orlenta {

namespace {
constexpr uint8_t kOkTaste = 10;
constexpr uint8_t kEscTaste = 11;
}  // namespace

void normaleFussTasten(Instance& in, Procedure& p) {
  InstanceState& s = in.s;
  p.step([&] { element(in.el.Fußzeile).setKeyColour(kOkTaste, kHellgrau); });
  p.step([&] { element(in.el.Fußzeile).setKeyEnabled(kOkTaste, false); });
  p.step([&] { element(in.el.Fußzeile).setKeyPicture(kOkTaste, s.FussTasten(10).Bild); });
  p.step([&] {
    element(in.el.Fußzeile)
        .setKeyPicture(kEscTaste, "Standard\\F_Exit_" + in.ctx.resolution.AufloesungText + ".gif");
  });
  // The normal codes are AktuelleMaschine * 100 + 1000 + the key number.
  p.step([&] {
    element(in.el.Fußzeile).setKeyCode(kOkTaste, i16::add(i16::mul(s.AktuelleMaschine, 100), 1010));
  });
  p.step([&] {
    element(in.el.Fußzeile)
        .setKeyCode(kEscTaste, i16::add(i16::mul(s.AktuelleMaschine, 100), 1011));
  });
}

}  // namespace orlenta
