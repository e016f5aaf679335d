#pragma once
// The INI file service's module state: the tables of the open file's sections and entries,
// allocated once at their full size, with an index that finds the first section of a name and
// the first entry of a key without scanning.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/indexed.h"
#include "base/variant.h"
#include "platform/system.h"

namespace orlenta::ini {

struct IniSektion {
  std::string Name;
  std::string NameGross;
  int16_t ErsterEintrag = 0;
  // Below ErsterEintrag when the section has no entries.
  int16_t LetzterEintrag = 0;
};

struct IniEintrag {
  std::string Name;
  std::string NameGross;
  std::string Wert;
};

inline constexpr int16_t kMaxSections = 1000;
inline constexpr int16_t kMaxEntries = 10000;

// What the tables hold in relation to IniDatei, which decides whether CloseIni may write them.
enum class IniOrigin {
  // Not the contents of IniDatei (a read that failed or was refused, a name that could not be
  // resolved, a change beyond the limits): never written, so the file stays as it is.
  None,
  // IniDatei as read to its end, plus the changes since.
  File,
  // Nothing stood under IniDatei: the changes create it.
  New,
};

class IniTables {
 public:
  Indexed<IniSektion, 0, kMaxSections> IniSektionen;
  Indexed<IniEintrag, 0, kMaxEntries> IniEintraege;
  int16_t AnzahlSektionen = 0;
  int16_t AnzahlEintraege = 0;
  int16_t IniOffen = kFalse;
  int16_t IniGeaendert = kFalse;
  std::string IniDatei;
  IniOrigin origin = IniOrigin::None;
  // Why IniDatei stood there but could not be read; empty when it was read or was missing.
  std::string unreadableBecause;
  // The name could not be resolved: IniDatei is the name as passed, no file's path.
  bool unnamed = false;
  // What OutputIni stored since the open, one setting a call in call order (the value as
  // stored), for a store that merges the write into the file as it stands when it writes.
  std::vector<IniSetting> settings;

  // Empties both tables and the settings for the next file.
  void clear();

  // The first section whose NameGross equals the name in upper case, 0 when there is none.
  int16_t findSection(std::string_view name) const;
  // The first entry of the section whose NameGross equals the key in upper case, 0 when none.
  int16_t findEntry(int16_t section, std::string_view key) const;

  // Appends a section after the last one, with no entries yet. Fails beyond the limit.
  void appendSection(std::string_view name);
  // Appends an entry after the last one, as the last entry of the last section (if any).
  void appendEntry(std::string_view name, std::string_view value);
  // Inserts an entry at the end of the section, moving every later entry and the ranges of
  // the later sections up by one. Fails beyond the limit and then changes nothing.
  void insertEntry(int16_t section, std::string_view name, std::string_view value);

 private:
  // The index: open addressing over fixed slot arrays of at least 1.6 times the most names they
  // can hold. A slot holds a table position, never a copy of a name, and 8 bits of the name's
  // hash in its top byte; 0 is empty. An entry is held as its section and its place within
  // the section: inserts only ever append to a section, so that place stays valid while the
  // entries themselves move.
  static constexpr uint32_t kSectionSlots = 2048;
  static constexpr uint32_t kEntrySlots = 16384;

  // `hash`: the name's foldedHash under the seed of its kind (ini_names.h).
  void indexSection(int16_t section, uint64_t hash);
  void indexEntry(int16_t section, int16_t entry, uint64_t hash);

  std::array<uint32_t, kSectionSlots> sectionSlots_{};
  std::array<uint32_t, kEntrySlots> entrySlots_{};
  // The slots in use, so that emptying the index costs what the last file held, not its size.
  std::array<uint16_t, kMaxSections> usedSectionSlots_{};
  std::array<uint16_t, kMaxEntries> usedEntrySlots_{};
  int usedSections_ = 0;
  int usedEntries_ = 0;
};

// The failures of a file or a change beyond what the tables hold.
Failure tooManySections();
Failure tooManyEntries();

}  // namespace orlenta::ini
