#include "base/variable_names.h"
#include "control/settings/settings.h"

namespace orlenta {

namespace {

// Each value is converted before it is stored, so a value that does not convert leaves the
// element as it was, and not known.
void readLevel(Instance& in, Procedure& p, int16_t i) {
  InstanceState& s = in.s;
  auto get = [&](const std::string& name) { return in.ctx.variables().GetValue(name); };
  p.step([&] {
    s.Passwort(i) = toText(get(vars::passwort(i)));
    s.known(i) |= kPasswordValue;
  });
  p.step([&] {
    s.TastaturFreigabe(i) = toBoolean(get(vars::tastatur(i)));
    s.known(i) |= kKeyboardValue;
  });
  p.step([&] {
    s.Schluessel1Freigabe(i) = toBoolean(get(vars::schluessel(i, 1)));
    s.known(i) |= keySwitchValue(1);
  });
  p.step([&] {
    s.Schluessel2Freigabe(i) = toBoolean(get(vars::schluessel(i, 2)));
    s.known(i) |= keySwitchValue(2);
  });
  p.step([&] {
    s.Schluessel3Freigabe(i) = toBoolean(get(vars::schluessel(i, 3)));
    s.known(i) |= keySwitchValue(3);
  });
}

void showLevel(Instance& in, Procedure& p, int16_t i) {
  InstanceState& s = in.s;
  HostedElements& el = in.el;
  p.step([&] {
    element(el.Tastatur(i))
        .setPicture(HoleBild(in.ctx, keyboardPicture(in, s.TastaturFreigabe(i))));
  });
  p.step([&] {
    element(el.SchlüsselSchalter1(i))
        .setPicture(HoleBild(in.ctx, keySwitchPicture(in, s.Schluessel1Freigabe(i))));
  });
  p.step([&] {
    element(el.SchlüsselSchalter2(i))
        .setPicture(HoleBild(in.ctx, keySwitchPicture(in, s.Schluessel2Freigabe(i))));
  });
  p.step([&] {
    element(el.SchlüsselSchalter3(i))
        .setPicture(HoleBild(in.ctx, keySwitchPicture(in, s.Schluessel3Freigabe(i))));
  });
}

}  // namespace

void WerteLesen(Instance& in) {
  Procedure p(in.ctx, __func__);
  p.step([&] { in.s.Geaendert = kFalse; });
  normalFooterKeys(in, p);
  // Every reading starts afresh: what it cannot read is not known, also when read before.
  p.step([&] { in.s.known.fill(0); });
  p.loop(
      kFirstLevel, [] { return kLastLevel; }, 1, [&](int16_t i) { readLevel(in, p, i); });
  p.loop(
      kFirstLevel, [] { return kLastLevel; }, 1, [&](int16_t i) { showLevel(in, p, i); });
  p.step([&] {
    int16_t freigabe = kTrue;
    FußzeileFreigabe(in, freigabe);
  });
}

}  // namespace orlenta
