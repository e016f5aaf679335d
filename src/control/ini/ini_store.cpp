/*
 * Checks a setting, looks up its place, then overwrites the value, inserts into the found section
 * or appends section and entry. Room is checked only before growth, so overwriting still works in
 * full tables.
 */
#include "control/ini/ini_store.h"

#include "base/failure.h"
#include "control/ini/ini_line.h"

namespace orlenta::ini {

namespace {

Failure notWritable() {
  return Failure(err::kInvalidCall,
                 "INI change refused: a line break, or a bracket or equals sign in a name, "
                 "would not read back as written",
                 kOwnSource);
}

// A change beyond the limits fails before it touches the tables.
void checkRoom(IniTables& t, bool newSection) {
  if (newSection && t.AnzahlSektionen >= kMaxSections) {
    t.origin = IniOrigin::None;
    throw tooManySections();
  }
  if (t.AnzahlEintraege >= kMaxEntries) {
    t.origin = IniOrigin::None;
    throw tooManyEntries();
  }
}

}  // namespace

void storeSetting(IniTables& t, std::string_view section, std::string_view key,
                  std::string_view value) {
  // Checked first, so a refused setting leaves origin and IniGeaendert as they were.
  if (!writableSectionName(section) || !writableKey(key) || !writableValue(value))
    throw notWritable();
  const int16_t k = t.findSection(section);
  const int16_t e = t.findEntry(k, key);
  if (e != 0) {
    t.IniEintraege(e).Wert.assign(value);
  } else if (k != 0) {
    checkRoom(t, false);
    t.insertEntry(k, key, value);
  } else {
    // Both limits are checked before the first append; otherwise a full entry table would leave an
    // empty section behind.
    checkRoom(t, true);
    t.appendSection(section);
    t.appendEntry(key, value);
  }
  t.IniGeaendert = kTrue;
}

}  // namespace orlenta::ini
