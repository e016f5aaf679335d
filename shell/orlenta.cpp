#include "shell/orlenta.h"

#include "editing/editing.h"
#include "settings/settings.h"
#include "shell/screen.h"
#include "support/procedure.h"

namespace orlenta {

namespace {

// The last guard around every entry from outside. The procedures handle their own failures;
// what still arrives here (a procedure that could not even start) is reported once and ends.
template <class Action>
void abgesichert(Context& ctx, const char* name, Action&& action) noexcept {
  try {
    Procedure(ctx, name).step(action);
  } catch (...) {
    // Not even the guard could be set up (no memory left): the event is dropped.
  }
}

constexpr int32_t kFalscheArgumentzahl = 450;

// A late-bound call must name as many arguments as the member takes.
void anzahlPruefen(const std::vector<Variant>& args, size_t anzahl) {
  if (args.size() != anzahl)
    throw Failure(kFalscheArgumentzahl, "Wrong number of arguments or invalid property assignment",
                  kOwnSource);
}

const char* nameVon(identity::MemberId member) {
  using identity::MemberId;
  switch (member) {
    case MemberId::FußzeileFreigabe:
      return "FußzeileFreigabe";
    case MemberId::Rahmen:
      return "Rahmen";
    case MemberId::WerteLesen:
      return "WerteLesen";
    case MemberId::WerteSchreiben:
      return "WerteSchreiben";
    case MemberId::KeyClick:
      return "KeyClick";
  }
  return "";
}

// A by-reference argument goes back to the caller only if the operation changed it, so that
// it keeps its own type otherwise.
void zurueck(Variant& v, int16_t vorher, int16_t nachher) {
  if (vorher != nachher) v = Variant(nachher);
}

// Empty handlers in place of the control's, for when it is gone.
void loesen(HostedElements& el) {
  for (int i = kErsteStufe; i <= kLetzteStufe; ++i) {
    if (el.PasswortAusgabe(i)) el.PasswortAusgabe(i)->onClick({});
    for (RuntimeKey* key : {el.Tastatur(i), el.SchlüsselSchalter1(i), el.SchlüsselSchalter2(i),
                            el.SchlüsselSchalter3(i)})
      if (key) key->onClick({});
  }
  for (int i = 0; i <= 1; ++i)
    if (el.Cursor(i)) el.Cursor(i)->onClick({});
  if (InputLine* line = el.EingabeZeile) {
    line->onEnde({});
    line->onAenderung({});
    line->onClick({});
  }
  if (el.Fußzeile) el.Fußzeile->onTasteClick({});
  if (RuntimeKey* key = el.PseudoTaste) {
    key->onKeyDown({});
    key->onKeyPress({});
    key->onLostFocus({});
  }
}

}  // namespace

void UserControl_Terminate(Instance& in) {
  ReporterState& r = in.ctx.reporter;
  Procedure p(in.ctx, "UserControl_Terminate");
  if (p.when([&] { return r.ErrAnzahl > 0; })) {
    // Another instance may have closed and released the server already: nothing to close then.
    p.step([&] {
      if (r.ErrServer) r.ErrServer->CloseMe();
    });
    p.step([&] { r.ErrServer = nullptr; });
  }
}

Orlenta::Orlenta(Context& ctx, ContainerSite site) : in_(ctx, site) {
  bindEvents();
}

Orlenta::~Orlenta() {
  try {
    loesen(in_.el);
  } catch (...) {
    // Nothing leaves a destructor; no host's element fails to take an empty handler.
  }
}

void Orlenta::bindEvents() {
  HostedElements& el = in_.el;
  Instance& in = in_;
  Context& ctx = in_.ctx;

  // Each handler receives its own copy of the element's index, as the container passes it.
  auto klick = [&](auto* ziel, int16_t index, void (*handler)(Instance&, int16_t&),
                   const char* name) {
    if (ziel == nullptr) return;
    ziel->onClick([&in, &ctx, index, handler, name] {
      abgesichert(ctx, name, [&] {
        int16_t i = index;
        handler(in, i);
      });
    });
  };

  for (int16_t i = kErsteStufe; i <= kLetzteStufe; ++i) {
    klick(el.PasswortAusgabe(i), i, &PasswortAusgabe_Click, "PasswortAusgabe_Click");
    klick(el.Tastatur(i), i, &Tastatur_Click, "Tastatur_Click");
    klick(el.SchlüsselSchalter1(i), i, &SchlüsselSchalter1_Click, "SchlüsselSchalter1_Click");
    klick(el.SchlüsselSchalter2(i), i, &SchlüsselSchalter2_Click, "SchlüsselSchalter2_Click");
    klick(el.SchlüsselSchalter3(i), i, &SchlüsselSchalter3_Click, "SchlüsselSchalter3_Click");
  }
  for (int16_t i = 0; i <= 1; ++i) klick(el.Cursor(i), i, &Cursor_Click, "Cursor_Click");

  if (InputLine* line = el.EingabeZeile) {
    line->onEnde([&in, &ctx](std::string& text) {
      abgesichert(ctx, "EingabeZeile_Ende", [&] { EingabeZeile_Ende(in, text); });
    });
    line->onAenderung([&in, &ctx] {
      abgesichert(ctx, "EingabeZeile_Aenderung", [&] { EingabeZeile_Aenderung(in); });
    });
    line->onClick(
        [&in, &ctx] { abgesichert(ctx, "EingabeZeile_Click", [&] { EingabeZeile_Click(in); }); });
  }
  if (Footer* footer = el.Fußzeile) {
    footer->onTasteClick([&in, &ctx](int16_t& key) {
      abgesichert(ctx, "Fußzeile_TasteClick", [&] { Fußzeile_TasteClick(in, key); });
    });
  }
  if (RuntimeKey* key = el.PseudoTaste) {
    key->onKeyDown([&in, &ctx](int16_t& keyCode, int16_t& shift) {
      abgesichert(ctx, "PseudoTaste_KeyDown", [&] { PseudoTaste_KeyDown(in, keyCode, shift); });
    });
    key->onKeyPress([&in, &ctx](int16_t& keyAscii) {
      abgesichert(ctx, "PseudoTaste_KeyPress", [&] { PseudoTaste_KeyPress(in, keyAscii); });
    });
    key->onLostFocus([&in, &ctx] {
      abgesichert(ctx, "PseudoTaste_LostFocus", [&] { PseudoTaste_LostFocus(in); });
    });
  }
}

void Orlenta::Initialize() noexcept {
  abgesichert(in_.ctx, "UserControl_Initialize", [&] { UserControl_Initialize(in_); });
}

void Orlenta::Show() noexcept {
  abgesichert(in_.ctx, "UserControl_Show", [&] { UserControl_Show(in_); });
}

void Orlenta::Resize() noexcept {
  abgesichert(in_.ctx, "UserControl_Resize", [&] { UserControl_Resize(in_); });
}

void Orlenta::Click() noexcept {
  abgesichert(in_.ctx, "UserControl_Click", [&] { UserControl_Click(in_); });
}

void Orlenta::Terminate() noexcept {
  abgesichert(in_.ctx, "UserControl_Terminate", [&] { UserControl_Terminate(in_); });
}

void Orlenta::FußzeileFreigabe(int16_t& Freigabe) noexcept {
  abgesichert(in_.ctx, "FußzeileFreigabe", [&] { orlenta::FußzeileFreigabe(in_, Freigabe); });
}

void Orlenta::Rahmen(Variant& x1, Variant& y1, Variant& x2, int16_t& y2) noexcept {
  abgesichert(in_.ctx, "Rahmen", [&] { orlenta::Rahmen(in_, x1, y1, x2, y2); });
}

void Orlenta::WerteLesen() noexcept {
  abgesichert(in_.ctx, "WerteLesen", [&] { orlenta::WerteLesen(in_); });
}

void Orlenta::WerteSchreiben() noexcept {
  abgesichert(in_.ctx, "WerteSchreiben", [&] { orlenta::WerteSchreiben(in_); });
}

void Orlenta::KeyClick(int16_t& Index, int16_t& Kennung) noexcept {
  abgesichert(in_.ctx, "KeyClick", [&] { orlenta::KeyClick(in_, Index, Kennung); });
}

// The arguments are converted before the operation runs; one that does not convert is
// reported under the operation's name and the operation does not run.
void Orlenta::invoke(identity::MemberId member, std::vector<Variant>& args) noexcept {
  using identity::MemberId;
  abgesichert(in_.ctx, nameVon(member), [&] {
    switch (member) {
      case MemberId::FußzeileFreigabe: {
        anzahlPruefen(args, 1);
        const int16_t vorher = toBoolean(args[0]);
        int16_t freigabe = vorher;
        FußzeileFreigabe(freigabe);
        zurueck(args[0], vorher, freigabe);
        break;
      }
      case MemberId::Rahmen: {
        anzahlPruefen(args, 4);
        const int16_t vorher = toInteger(args[3]);
        int16_t y2 = vorher;
        Rahmen(args[0], args[1], args[2], y2);
        zurueck(args[3], vorher, y2);
        break;
      }
      case MemberId::WerteLesen:
        anzahlPruefen(args, 0);
        WerteLesen();
        break;
      case MemberId::WerteSchreiben:
        anzahlPruefen(args, 0);
        WerteSchreiben();
        break;
      case MemberId::KeyClick: {
        anzahlPruefen(args, 2);
        const int16_t index = toInteger(args[0]);
        const int16_t kennung = toInteger(args[1]);
        int16_t i = index;
        int16_t k = kennung;
        KeyClick(i, k);
        zurueck(args[0], index, i);
        zurueck(args[1], kennung, k);
        break;
      }
    }
  });
}

}  // namespace orlenta
