#include "control/shell/orlenta.h"

#include "control/editing/editing.h"
#include "control/settings/settings.h"
#include "control/shell/screen.h"
#include "control/support/procedure.h"

namespace orlenta {

namespace {

// The last guard around every entry from outside. The procedures handle their own failures;
// what still arrives here (a procedure that could not even start) is reported once and ends.
template <class Action>
void guarded(Context& ctx, std::string_view name, Action&& action) noexcept {
  try {
    Procedure(ctx, std::string(name)).step(action);
  } catch (...) {
    // Not even the guard could be set up (no memory left): the event is dropped.
  }
}

// An operation of _Orlenta runs under its member's name.
template <class Action>
void guardedMember(Context& ctx, identity::MemberId id, Action&& action) noexcept {
  guarded(ctx, identity::findMember(id)->name, action);
}

// A procedure and the name it runs under, written once.
#define ORLENTA_PROCEDURE(procedure) #procedure, &procedure

constexpr int32_t kWrongArgumentCount = 450;

// A late-bound call must name as many arguments as the member takes.
void checkArgumentCount(const std::vector<Variant>& args, size_t count) {
  if (args.size() != count)
    throw Failure(kWrongArgumentCount, "Wrong number of arguments or invalid property assignment",
                  kOwnSource);
}

// A by-reference argument goes back to the caller only if the operation changed it, so that
// it keeps its own type otherwise.
void giveBack(Variant& v, int16_t before, int16_t after) {
  if (before != after) v = Variant(after);
}

// Gives each hosted element's event its handler, or, to let go of them, an empty one: the one
// list of bindings serves both.
class Bindings {
 public:
  Bindings(Instance& in, bool bound) : in_(in), bound_(bound) {}

  // A click of element `index` of a column array; the handler receives its own copy of the
  // index, as the container passes it.
  template <class Element>
  void click(Element* element, int16_t index, const char* name,
             void (*procedure)(Instance&, int16_t&)) {
    if (element == nullptr) return;
    EventHandler handler;
    if (bound_)
      handler = [&in = in_, index, name, procedure] {
        guarded(in.ctx, name, [&] {
          int16_t i = index;
          procedure(in, i);
        });
      };
    element->onClick(std::move(handler));
  }

  // An event whose arguments go to the handler as the element raises them.
  template <class Element, class Owner, class... Args>
  void event(Element* element, void (Owner::*on)(std::function<void(Args&...)>), const char* name,
             void (*procedure)(Instance&, Args&...)) {
    if (element == nullptr) return;
    std::function<void(Args & ...)> handler;
    if (bound_)
      handler = [&in = in_, name, procedure](Args&... args) {
        guarded(in.ctx, name, [&] { procedure(in, args...); });
      };
    (element->*on)(std::move(handler));
  }

 private:
  Instance& in_;
  bool bound_;
};

// Every event of the hosted elements that the control handles.
void bindAll(Instance& in, bool bound) {
  HostedElements& el = in.el;
  Bindings b(in, bound);
  for (int16_t i = kFirstLevel; i <= kLastLevel; ++i) {
    b.click(el.PasswortAusgabe(i), i, ORLENTA_PROCEDURE(PasswortAusgabe_Click));
    b.click(el.Tastatur(i), i, ORLENTA_PROCEDURE(Tastatur_Click));
    b.click(el.SchlüsselSchalter1(i), i, ORLENTA_PROCEDURE(SchlüsselSchalter1_Click));
    b.click(el.SchlüsselSchalter2(i), i, ORLENTA_PROCEDURE(SchlüsselSchalter2_Click));
    b.click(el.SchlüsselSchalter3(i), i, ORLENTA_PROCEDURE(SchlüsselSchalter3_Click));
  }
  for (int16_t i = 0; i <= 1; ++i) b.click(el.Cursor(i), i, ORLENTA_PROCEDURE(Cursor_Click));
  b.event(el.EingabeZeile, &InputLine::onEnde, ORLENTA_PROCEDURE(EingabeZeile_Ende));
  b.event(el.EingabeZeile, &InputLine::onAenderung, ORLENTA_PROCEDURE(EingabeZeile_Aenderung));
  b.event(el.EingabeZeile, &InputLine::onClick, ORLENTA_PROCEDURE(EingabeZeile_Click));
  b.event(el.Fußzeile, &Footer::onTasteClick, ORLENTA_PROCEDURE(Fußzeile_TasteClick));
  b.event(el.PseudoTaste, &RuntimeKey::onKeyDown, ORLENTA_PROCEDURE(PseudoTaste_KeyDown));
  b.event(el.PseudoTaste, &RuntimeKey::onKeyPress, ORLENTA_PROCEDURE(PseudoTaste_KeyPress));
  b.event(el.PseudoTaste, &RuntimeKey::onLostFocus, ORLENTA_PROCEDURE(PseudoTaste_LostFocus));
}

// A procedure of the control's own surface, under its own name.
void runGuarded(Instance& in, const char* name, void (*procedure)(Instance&)) noexcept {
  guarded(in.ctx, name, [&] { procedure(in); });
}

}  // namespace

void UserControl_Terminate(Instance& in) {
  ReporterState& r = in.ctx.reporter;
  Procedure p(in.ctx, __func__);
  if (p.when([&] { return r.ErrAnzahl > 0; })) {
    // Another instance may have closed and released the server already: nothing to close then.
    p.step([&] {
      if (r.ErrServer) r.ErrServer->CloseMe();
    });
    p.step([&] { r.ErrServer = nullptr; });
  }
}

Orlenta::Orlenta(Context& ctx, ContainerSite site) : in_(ctx, site) {
  bindAll(in_, true);
}

Orlenta::~Orlenta() {
  try {
    bindAll(in_, false);
  } catch (...) {
    // Nothing leaves a destructor; no host's element fails to take an empty handler.
  }
}

void Orlenta::Initialize() noexcept {
  runGuarded(in_, ORLENTA_PROCEDURE(UserControl_Initialize));
}

void Orlenta::Show() noexcept {
  runGuarded(in_, ORLENTA_PROCEDURE(UserControl_Show));
}

void Orlenta::Resize() noexcept {
  runGuarded(in_, ORLENTA_PROCEDURE(UserControl_Resize));
}

void Orlenta::Click() noexcept {
  runGuarded(in_, ORLENTA_PROCEDURE(UserControl_Click));
}

void Orlenta::Terminate() noexcept {
  runGuarded(in_, ORLENTA_PROCEDURE(UserControl_Terminate));
}

void Orlenta::FußzeileFreigabe(int16_t& Freigabe) noexcept {
  guardedMember(in_.ctx, identity::MemberId::FußzeileFreigabe,
                [&] { orlenta::FußzeileFreigabe(in_, Freigabe); });
}

void Orlenta::Rahmen(Variant& x1, Variant& y1, Variant& x2, int16_t& y2) noexcept {
  guardedMember(in_.ctx, identity::MemberId::Rahmen, [&] { orlenta::Rahmen(in_, x1, y1, x2, y2); });
}

void Orlenta::WerteLesen() noexcept {
  guardedMember(in_.ctx, identity::MemberId::WerteLesen, [&] { orlenta::WerteLesen(in_); });
}

void Orlenta::WerteSchreiben() noexcept {
  guardedMember(in_.ctx, identity::MemberId::WerteSchreiben, [&] { orlenta::WerteSchreiben(in_); });
}

void Orlenta::KeyClick(int16_t& Index, int16_t& Kennung) noexcept {
  guardedMember(in_.ctx, identity::MemberId::KeyClick,
                [&] { orlenta::KeyClick(in_, Index, Kennung); });
}

// The arguments are converted before the operation runs; one that does not convert is
// reported under the operation's name and the operation does not run.
void Orlenta::invoke(identity::MemberId id, std::vector<Variant>& args) noexcept {
  using identity::MemberId;
  const identity::Member* member = identity::findMember(id);
  if (member == nullptr) return;
  guarded(in_.ctx, member->name, [&] {
    checkArgumentCount(args, member->arguments);
    switch (id) {
      case MemberId::FußzeileFreigabe: {
        const int16_t before = toBoolean(args[0]);
        int16_t freigabe = before;
        FußzeileFreigabe(freigabe);
        giveBack(args[0], before, freigabe);
        break;
      }
      case MemberId::Rahmen: {
        const int16_t before = toInteger(args[3]);
        int16_t y2 = before;
        Rahmen(args[0], args[1], args[2], y2);
        giveBack(args[3], before, y2);
        break;
      }
      case MemberId::WerteLesen:
        WerteLesen();
        break;
      case MemberId::WerteSchreiben:
        WerteSchreiben();
        break;
      case MemberId::KeyClick: {
        const int16_t index = toInteger(args[0]);
        const int16_t kennung = toInteger(args[1]);
        int16_t i = index;
        int16_t k = kennung;
        KeyClick(i, k);
        giveBack(args[0], index, i);
        giveBack(args[1], kennung, k);
        break;
      }
    }
  });
}

#undef ORLENTA_PROCEDURE

}  // namespace orlenta
