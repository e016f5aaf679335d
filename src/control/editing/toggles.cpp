/*
 * Flips one of four operator flags of a level, the keyboard or one of three key switches, when its
 * element is clicked. The four click handlers differ only in the constant row they pass to the
 * shared routine; the row's member pointers select the flag array and the element array.
 * Inoperable levels and locked editing end the click before anything is signalled or changed.
 */
#include "control/editing/editing.h"
#include "control/settings/settings.h"

namespace orlenta {

namespace {

using FlagArray = decltype(InstanceState::TastaturFreigabe);
using KeyArray = decltype(HostedElements::Tastatur);
using PictureName = std::string (*)(const Instance&, int16_t);

struct Toggle {
  const char* name;
  int16_t kennung;
  FlagArray InstanceState::*flags;
  KeyArray HostedElements::*keys;
  PictureName picture;
};

// The toggle's number is its flag's place among the level's values: 1 the keyboard, 2 to 4
// the key switches.
uint8_t toggledValue(const Toggle& t) {
  // Numbers 2 to 4 become key switches 1 to 3: kennung 3 gives keySwitchValue(2).
  return t.kennung == 1 ? uint8_t{kKeyboardValue} : keySwitchValue(t.kennung - 1);
}

// The change is signalled before the flag changes; the flag then waits in the table for OK
// or ESC, as entered by the operator.
void toggle(Instance& in, const Toggle& t, int16_t& Index) {
  Procedure p(in.ctx, t.name);
  InstanceState& s = in.s;
  if (!isOperableLevel(s, Index)) return;
  if (p.when([&] { return s.BearbeitungErlaubt == kFalse; })) {
    tellEditingRefused(in, p);
    return;
  }
  p.step([&] {
    // KeyClick gets a copy, so the constant row stays as it is whatever happens to the argument.
    int16_t kennung = t.kennung;
    KeyClick(in, Index, kennung);
  });
  FlagArray& flag = s.*t.flags;
  std::string picture;
  if (p.when([&] { return flag(Index) != 0; })) {
    p.step([&] {
      flag(Index) = kFalse;
      // Or-ing keeps the marks of the level's other values; switching off marks the value just as
      // switching on does.
      s.known(Index) |= toggledValue(t);
    });
    p.step([&] { picture = t.picture(in, kFalse); });
  } else {
    p.step([&] {
      flag(Index) = kTrue;
      s.known(Index) |= toggledValue(t);
    });
    p.step([&] { picture = t.picture(in, kTrue); });
  }
  // The inner parentheses are needed: a call binds tighter than .*, so the member pointer must be
  // applied before indexing.
  p.step([&] { element((in.el.*t.keys)(Index)).setPicture(HoleBild(in.ctx, picture)); });
}

const Toggle kKeyboard{"Tastatur_Click", 1, &InstanceState::TastaturFreigabe,
                       &HostedElements::Tastatur, keyboardPicture};
const Toggle kKeySwitch1{"SchlüsselSchalter1_Click", 2, &InstanceState::Schluessel1Freigabe,
                         &HostedElements::SchlüsselSchalter1, keySwitchPicture};
const Toggle kKeySwitch2{"SchlüsselSchalter2_Click", 3, &InstanceState::Schluessel2Freigabe,
                         &HostedElements::SchlüsselSchalter2, keySwitchPicture};
const Toggle kKeySwitch3{"SchlüsselSchalter3_Click", 4, &InstanceState::Schluessel3Freigabe,
                         &HostedElements::SchlüsselSchalter3, keySwitchPicture};

}  // namespace

void Tastatur_Click(Instance& in, int16_t& Index) {
  toggle(in, kKeyboard, Index);
}
void SchlüsselSchalter1_Click(Instance& in, int16_t& Index) {
  toggle(in, kKeySwitch1, Index);
}
void SchlüsselSchalter2_Click(Instance& in, int16_t& Index) {
  toggle(in, kKeySwitch2, Index);
}
void SchlüsselSchalter3_Click(Instance& in, int16_t& Index) {
  toggle(in, kKeySwitch3, Index);
}

}  // namespace orlenta
