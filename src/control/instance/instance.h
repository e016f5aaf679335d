#pragma once
// One instance of the control: its state, its surface and the elements hosted on it, and the
// process-wide context it shares with the other instances.

#include <cstdint>
#include <optional>
#include <string>

#include "base/indexed.h"
#include "base/variant.h"
#include "control/support/context.h"
#include "platform/hosted_elements.h"

namespace orlenta {

inline constexpr int32_t kLightGrey = 0xC0C0C0;

// The access levels, one column of the screen each.
inline constexpr int16_t kFirstLevel = 1;
inline constexpr int16_t kLastLevel = 5;

// The footer's eleven keys. Keys 1 to 10 are configured on show; while a change waits, key 10
// is OK, and key 11, otherwise the exit key, is ESC.
inline constexpr int16_t kFirstKey = 1;
inline constexpr int16_t kLastConfiguredKey = 10;
inline constexpr uint8_t kOkKey = 10;
inline constexpr uint8_t kEscKey = 11;

// Configuration of one footer key 1 to 10, filled on show.
struct FussTaste {
  std::string Bild;
  int16_t Belegt = kFalse;
};

// The display configuration's password rules ([Passwords], read on every show); all off
// unless set.
struct PasswordPolicy {
  int minLength = 0;      // MinLength=N
  bool distinct = false;  // Distinct=TRUE: no two levels share a password
  bool confirm = false;   // Confirm=TRUE: a new password is typed twice
};

// The five values of a level, as bits of InstanceState::known.
enum LevelValue : uint8_t {
  kPasswordValue = 1,
  kKeyboardValue = 2,
  kKeySwitch1Value = 4,
  kKeySwitch2Value = 8,
  kKeySwitch3Value = 16,
};
inline constexpr uint8_t kAllLevelValues = 31;
// Key switch n, 1 to 3.
inline constexpr uint8_t keySwitchValue(int n) {
  return static_cast<uint8_t>(kKeySwitch1Value << (n - 1));
}

// Booleans hold True as -1 and False as 0; 16-bit integers are signed.
struct InstanceState {
  std::string OCXName;
  int16_t AktuelleMaschine = 0;
  int16_t AktuelleStufe = 0;
  int16_t BearbeitungErlaubt = kFalse;
  int16_t Geaendert = kFalse;
  int16_t OkEscAktiv = kFalse;
  Indexed<int32_t, kFirstKey, kEscKey> TastenFarben;
  int16_t GewaehlteStufe = 0;
  // The selected level's password when its entry started: an entry that ends with another
  // text is a change, also when no change was pending any more by then.
  std::string entryStartText;
  // Changes were pending when the entry started: a refused password leaves them as they were.
  int16_t pendingBeforeEntry = kFalse;
  PasswordPolicy policy;
  // While the input line asks for the new password again: what was typed the first time.
  std::optional<std::string> firstEntry;
  Indexed<FussTaste, kFirstKey, kLastConfiguredKey> FussTasten;
  std::string BildPfad;

  // The password level table.
  Indexed<std::string, kFirstLevel, kLastLevel> Passwort;
  Indexed<int16_t, kFirstLevel, kLastLevel> TastaturFreigabe;
  Indexed<int16_t, kFirstLevel, kLastLevel> Schluessel1Freigabe;
  Indexed<int16_t, kFirstLevel, kLastLevel> Schluessel2Freigabe;
  Indexed<int16_t, kFirstLevel, kLastLevel> Schluessel3Freigabe;
  // The values of each level (LevelValue bits) that the last reading got from the process
  // variables or that the operator entered since: only those are written. A value whose
  // reading failed holds the table's earlier value, which the process variables need not
  // hold any more.
  Indexed<uint8_t, kFirstLevel, kLastLevel> known;
  // The container has shown the control: the footer and the key pictures' folder are read
  // from the display configuration, so a reading can name the keys' pictures.
  bool shown = false;

  InstanceState() { TastenFarben.fill(kLightGrey); }
};

struct Instance {
  Instance(Context& context, ContainerSite site)
      : ctx(context), surface(site.surface), el(site.elements) {}

  Context& ctx;
  Surface* surface;
  HostedElements el;
  InstanceState s;
};

}  // namespace orlenta
