#include "control/editing/editing.h"
#include "control/editing/password_policy.h"
#include "control/settings/level_columns.h"
#include "control/settings/settings.h"

#include <utility>

namespace orlenta {

void enableColumn(Instance& in, Procedure& p, int16_t i, bool enabled) {
  HostedElements& el = in.el;
  p.step([&] { element(el.Tastatur(i)).setEnabled(enabled); });
  p.step([&] { element(el.SchlüsselSchalter1(i)).setEnabled(enabled); });
  p.step([&] { element(el.SchlüsselSchalter2(i)).setEnabled(enabled); });
  p.step([&] { element(el.SchlüsselSchalter3(i)).setEnabled(enabled); });
  p.step([&] { element(el.PasswortAusgabe(i)).setEnabled(enabled); });
}

namespace {

// Only the operable columns 1 to AktuelleStufe; those above stay disabled from start-up.
void enableOperableColumns(Instance& in, Procedure& p, bool enabled) {
  p.loop(
      1, [&] { return toExistingColumn(p, in.s.AktuelleStufe); }, 1,
      [&](int16_t i) { enableColumn(in, p, i, enabled); });
}

void enableFooter(Instance& in, Procedure& p, int16_t freigabe) {
  p.step([&] { FußzeileFreigabe(in, freigabe); });
}

enum class Verdict { Take, AskAgain, Refuse };

// What the display configuration's policy makes of the entered text. Only a new password is
// judged: an entry that ends with its starting text (ESC, or nothing typed) is taken as ever.
Verdict judge(InstanceState& s, const std::string& Text, std::optional<PolicyText>& why) {
  if (s.firstEntry) {
    const std::string first = *std::exchange(s.firstEntry, std::nullopt);
    if (Text == first) return Verdict::Take;
    why = PolicyText::Mismatch;
    return Verdict::Refuse;
  }
  if (Text == s.entryStartText) return Verdict::Take;
  why = refusal(s.policy, s.Passwort, s.GewaehlteStufe, Text);
  if (why) return Verdict::Refuse;
  if (!s.policy.confirm) return Verdict::Take;
  s.firstEntry = Text;
  return Verdict::AskAgain;
}

// The line stays open, empty, and asks for the same password once more.
void askAgain(Instance& in, Procedure& p) {
  const std::string prompt = policyMessage(in, p, PolicyText::Repeat);
  p.step([&] { element(in.el.EingabeZeile).setStartText({}); });
  p.step([&] { element(in.el.EingabeZeile).setPrompt(prompt); });
}

// The level keeps its password; when nothing was pending before the entry, nothing is now.
void refuse(Instance& in, Procedure& p, PolicyText why) {
  InstanceState& s = in.s;
  const std::string text = policyMessage(in, p, why);
  p.step([&] { in.ctx.messages().showMessage(text); });
  if (s.pendingBeforeEntry == kTrue) return;
  p.step([&] {
    s.Geaendert = kFalse;
    s.OkEscAktiv = kFalse;
  });
  normalFooterKeys(in, p);
}

void take(Instance& in, Procedure& p, std::string& Text) {
  InstanceState& s = in.s;
  bool changed = false;
  p.step([&] {
    s.Passwort(s.GewaehlteStufe) = Text;
    changed = Text != s.entryStartText;
    if (changed) s.known(s.GewaehlteStufe) |= kPasswordValue;
  });
  if (changed && s.Geaendert != kTrue) {
    p.step([&] {
      int16_t index = s.GewaehlteStufe;
      int16_t kennung = 1;
      KeyClick(in, index, kennung);
    });
  }
}

}  // namespace

// Selecting a level alone is no change: Geaendert and OkEscAktiv stay as they are.
void PasswortAusgabe_Click(Instance& in, int16_t& Index) {
  Procedure p(in.ctx, __func__);
  InstanceState& s = in.s;
  if (!isOperableLevel(s, Index)) return;
  if (p.when([&] { return s.BearbeitungErlaubt == kFalse; })) {
    tellEditingRefused(in, p);
    return;
  }
  enableOperableColumns(in, p, false);
  p.step([&] { s.GewaehlteStufe = Index; });
  p.step([&] {
    s.pendingBeforeEntry = s.Geaendert;
    s.firstEntry.reset();
  });
  p.step([&] {
    s.entryStartText = s.Passwort(Index);
    element(in.el.EingabeZeile).setStartText(s.entryStartText);
  });
  p.step([&] { element(in.el.EingabeZeile).setVisible(true); });
  enableFooter(in, p, kFalse);
}

void EingabeZeile_Aenderung(Instance& in) {
  Procedure p(in.ctx, __func__);
  p.step([&] {
    int16_t index = in.s.GewaehlteStufe;
    int16_t kennung = 1;
    KeyClick(in, index, kennung);
  });
}

// The text is taken exactly as delivered, unless the display configuration's password policy
// refuses it or asks for it a second time. A text other than the starting one is a change:
// when nothing is pending any more (OK or ESC pressed while the line was open) it is
// signalled again, so that it is not left in the table while the screen looks saved. Only a
// changed text is entered: an entry that leaves a password it could not read as it was does
// not make it known.
void EingabeZeile_Ende(Instance& in, std::string& Text) {
  Procedure p(in.ctx, __func__);
  InstanceState& s = in.s;
  const bool repeated = s.firstEntry.has_value();
  std::optional<PolicyText> why;
  const Verdict verdict = judge(s, Text, why);
  if (verdict == Verdict::AskAgain) return askAgain(in, p);
  if (repeated) p.step([&] { element(in.el.EingabeZeile).setPrompt({}); });
  if (verdict == Verdict::Refuse)
    refuse(in, p, *why);
  else
    take(in, p, Text);
  enableOperableColumns(in, p, true);
  p.step([&] { element(in.el.EingabeZeile).setVisible(false); });
  enableFooter(in, p, kTrue);
}

}  // namespace orlenta
