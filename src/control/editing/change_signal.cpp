#include "control/editing/editing.h"
#include "control/settings/settings.h"

namespace orlenta {

namespace {
constexpr int16_t kOkEscCode = 10000;
}  // namespace

// Both arguments are part of the public operation and unused: every change is signalled alike.
void KeyClick(Instance& in, int16_t& /*Index*/, int16_t& /*Kennung*/) {
  Procedure p(in.ctx, __func__);
  InstanceState& s = in.s;
  p.step([&] { s.Geaendert = kTrue; });
  p.step([&] {
    int16_t freigabe = kFalse;
    FußzeileFreigabe(in, freigabe);
  });
  p.step([&] { element(in.el.Fußzeile).setKeyPicture(kOkKey, "Standard\\OK.wmf"); });
  p.step([&] { element(in.el.Fußzeile).setKeyPicture(kEscKey, "Standard\\ESC.wmf"); });
  p.step([&] { element(in.el.Fußzeile).setKeyCode(kOkKey, kOkEscCode); });
  p.step([&] { element(in.el.Fußzeile).setKeyCode(kEscKey, kOkEscCode); });
  p.step([&] { s.OkEscAktiv = kTrue; });
  p.step([&] { element(in.el.Fußzeile).setKeyEnabled(kOkKey, true); });
  p.step([&] { element(in.el.Fußzeile).setKeyEnabled(kEscKey, true); });
}

}  // namespace orlenta
