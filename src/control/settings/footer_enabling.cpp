#include "control/settings/settings.h"

namespace orlenta {

namespace {

uint8_t keyNumber(int16_t n) {
  return static_cast<uint8_t>(n);
}

// While OK and ESC are offered, key 10 is OK whether or not the machine uses it otherwise:
// the operator must be able to save what is pending. A reading ends the changes but leaves
// OkEscAktiv as it was; key 10 is then a key the machine does not use, and stays disabled.
bool offered(const InstanceState& s, int16_t n) {
  return s.FussTasten(n).Belegt != 0 || (n == kOkKey && s.OkEscAktiv != 0 && s.Geaendert == kTrue);
}

void enableKeys(Instance& in, Procedure& p) {
  InstanceState& s = in.s;
  p.loop(
      kFirstKey, [] { return kLastConfiguredKey; }, 1,
      [&](int16_t n) {
        if (p.when([&] { return offered(s, n); }))
          p.step([&] { element(in.el.Fußzeile).setKeyEnabled(keyNumber(n), true); });
        p.step([&] { element(in.el.Fußzeile).setKeyColour(keyNumber(n), s.TastenFarben(n)); });
      });
  // The exit key keeps the grey of the last disable.
  p.step([&] { element(in.el.Fußzeile).setKeyEnabled(kEscKey, true); });
}

// The colours are saved first, so that the next enable can give every key its own back.
void disableKeys(Instance& in, Procedure& p) {
  InstanceState& s = in.s;
  p.loop(
      kFirstKey, [] { return int16_t{kEscKey}; }, 1,
      [&](int16_t n) {
        p.step([&] { s.TastenFarben(n) = toLong(element(in.el.Fußzeile).keyColour(n)); });
        p.step([&] { element(in.el.Fußzeile).setKeyEnabled(keyNumber(n), false); });
        p.step([&] { element(in.el.Fußzeile).setKeyColour(keyNumber(n), kLightGrey); });
      });
}

}  // namespace

void FußzeileFreigabe(Instance& in, int16_t& Freigabe) {
  Procedure p(in.ctx, __func__);
  if (p.when([&] { return Freigabe != 0; }))
    enableKeys(in, p);
  else
    disableKeys(in, p);
}

}  // namespace orlenta
