#include "control/editing/editing.h"
#include "control/settings/settings.h"

namespace orlenta {

namespace {

// OK saves the whole table, but only when something is pending.
void ok(Instance& in, Procedure& p) {
  InstanceState& s = in.s;
  p.step([&] { s.OkEscAktiv = kFalse; });
  if (p.when([&] { return s.Geaendert == kTrue; })) p.step([&] { WerteSchreiben(in); });
}

// ESC discards every pending change by reading all settings back.
void esc(Instance& in, Procedure& p) {
  InstanceState& s = in.s;
  if (!p.when([&] { return s.OkEscAktiv != 0; })) return;
  p.step([&] { s.OkEscAktiv = kFalse; });
  if (p.when([&] { return s.Geaendert == kTrue; })) p.step([&] { WerteLesen(in); });
}

}  // namespace

void Fußzeile_TasteClick(Instance& in, int16_t& key) {
  Procedure p(in.ctx, __func__);
  if (key == kOkKey)
    ok(in, p);
  else if (key == kEscKey)
    esc(in, p);
}

}  // namespace orlenta
