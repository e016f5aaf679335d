/*
 * Holds an INI file's sections and entries in order in 1-based tables, with two hash indexes for
 * finding them by upper-case name. A section owns the entry range ErsterEintrag to LetzterEintrag,
 * and the ranges follow one another without gaps. clear starts afresh, the append methods add at
 * the end, and an insertion shifts what follows and corrects the later ranges. Duplicates stay in
 * the tables, but the indexes lead to the first one only.
 */
#include "ini/ini_tables.h"

#include <functional>

#include "support/failure.h"
#include "support/int16.h"
#include "support/text.h"

namespace orlenta::ini {

namespace {

uint32_t nameHash(std::string_view nameGross) {
  return static_cast<uint32_t>(std::hash<std::string_view>{}(nameGross));
}

// Keys are indexed per section: the same key in two sections must land in different slots.
uint32_t entryHash(int16_t section, std::string_view nameGross) {
  uint64_t h = std::hash<std::string_view>{}(nameGross) ^
               (static_cast<uint64_t>(static_cast<uint16_t>(section)) * 0x9E3779B97F4A7C15ull);
  // Only the low 32 bits are returned, so the high bits are folded into them first.
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 32;
  return static_cast<uint32_t>(h);
}

}  // namespace

Failure tooManySections() {
  return Failure(err::kSubscript, "More than 1000 sections in one INI file", kOwnSource);
}

Failure tooManyEntries() {
  return Failure(err::kSubscript, "More than 10000 entries in one INI file", kOwnSource);
}

IniTables::IniTables() = default;

void IniTables::clear() {
  AnzahlSektionen = 0;
  AnzahlEintraege = 0;
  // A slot counts as filled only when it carries the current generation, so raising the number
  // empties both indexes at once. When it wraps to 0, old stamps could match again, so the slots
  // are really wiped.
  if (++generation_ == 0) {
    sectionSlots_.fill(Slot{});
    entrySlots_.fill(Slot{});
    generation_ = 1;
  }
}

int16_t IniTables::findSection(std::string_view name) const {
  const std::string wanted = upperCase(name);
  const uint32_t hash = nameHash(wanted);
  for (size_t i = hash % kSectionSlots;; i = (i + 1) % kSectionSlots) {
    const Slot& slot = sectionSlots_[i];
    // A slot of another generation ends the probe: indexSection would have used it for this name.
    // The loop has no other way out on a miss, so the table needs more slots than names.
    if (slot.generation != generation_) return 0;
    if (slot.hash == hash && IniSektionen(slot.section).NameGross == wanted) return slot.section;
  }
}

int16_t IniTables::findEntry(int16_t section, std::string_view key) const {
  if (section < 1 || section > AnzahlSektionen) return 0;
  const std::string wanted = upperCase(key);
  const uint32_t hash = entryHash(section, wanted);
  const IniSektion& s = IniSektionen(section);
  for (size_t i = hash % kEntrySlots;; i = (i + 1) % kEntrySlots) {
    const Slot& slot = entrySlots_[i];
    if (slot.generation != generation_) return 0;
    if (slot.hash != hash || slot.section != section) continue;
    // Slots hold the distance from the section's first entry, so they survive shifts. With
    // ErsterEintrag 5, entry 7 has offset 2; after an insertion in an earlier section, 6 + 2 finds
    // it at 8.
    const int16_t entry = i16::add(s.ErsterEintrag, slot.offset);
    if (IniEintraege(entry).NameGross == wanted) return entry;
  }
}

void IniTables::indexSection(int16_t section) {
  const std::string& name = IniSektionen(section).NameGross;
  const uint32_t hash = nameHash(name);
  for (size_t i = hash % kSectionSlots;; i = (i + 1) % kSectionSlots) {
    Slot& slot = sectionSlots_[i];
    if (slot.generation != generation_) {
      slot = Slot{hash, generation_, section, 0};
      return;
    }
    // Only the first section of a name is ever found.
    if (slot.hash == hash && IniSektionen(slot.section).NameGross == name) return;
  }
}

void IniTables::indexEntry(int16_t section, int16_t entry) {
  const IniSektion& s = IniSektionen(section);
  const std::string& name = IniEintraege(entry).NameGross;
  const uint32_t hash = entryHash(section, name);
  for (size_t i = hash % kEntrySlots;; i = (i + 1) % kEntrySlots) {
    Slot& slot = entrySlots_[i];
    if (slot.generation != generation_) {
      slot = Slot{hash, generation_, section, i16::sub(entry, s.ErsterEintrag)};
      return;
    }
    // Only the first entry of a key in its section is ever found.
    if (slot.hash == hash && slot.section == section &&
        IniEintraege(i16::add(s.ErsterEintrag, slot.offset)).NameGross == name)
      return;
  }
}

void IniTables::appendSection(std::string_view name) {
  if (AnzahlSektionen >= kMaxSektionen) throw tooManySections();
  const int16_t k = i16::add(AnzahlSektionen, 1);
  IniSektion& s = IniSektionen(k);
  s.Name.assign(name);
  s.NameGross = upperCase(name);
  s.ErsterEintrag = i16::add(AnzahlEintraege, 1);
  // A last entry below the first marks an empty section.
  s.LetzterEintrag = 0;
  AnzahlSektionen = k;
  indexSection(k);
}

void IniTables::appendEntry(std::string_view name, std::string_view value) {
  if (AnzahlEintraege >= kMaxEintraege) throw tooManyEntries();
  const int16_t n = i16::add(AnzahlEintraege, 1);
  IniEintrag& e = IniEintraege(n);
  e.Name.assign(name);
  e.NameGross = upperCase(name);
  e.Wert.assign(value);
  AnzahlEintraege = n;
  // Entries before the first section belong to none: held, never found, never written.
  if (AnzahlSektionen > 0) {
    IniSektionen(AnzahlSektionen).LetzterEintrag = n;
    indexEntry(AnzahlSektionen, n);
  }
}

void IniTables::insertEntry(int16_t section, std::string_view name, std::string_view value) {
  if (AnzahlEintraege >= kMaxEintraege) throw tooManyEntries();
  IniSektion& s = IniSektionen(section);
  // An empty section's first entry goes where its range begins. With sections at 1 to 2 and 3 to
  // 4, inserting into the first gives p = 3 and moves the second to 4 to 5.
  const int16_t p =
      s.LetzterEintrag >= s.ErsterEintrag ? i16::add(s.LetzterEintrag, 1) : s.ErsterEintrag;
  // Runs from the end down, so no entry is overwritten before it has moved.
  for (int16_t i = AnzahlEintraege; i >= p; --i) IniEintraege(i + 1) = std::move(IniEintraege(i));
  AnzahlEintraege = i16::add(AnzahlEintraege, 1);
  s.LetzterEintrag = p;
  IniEintrag& e = IniEintraege(p);
  e.Name.assign(name);
  e.NameGross = upperCase(name);
  e.Wert.assign(value);
  for (int16_t k = i16::add(section, 1); k <= AnzahlSektionen; ++k) {
    IniSektion& later = IniSektionen(k);
    later.ErsterEintrag = i16::add(later.ErsterEintrag, 1);
    // Both ends rise together, so an empty section stays empty.
    later.LetzterEintrag = i16::add(later.LetzterEintrag, 1);
  }
  indexEntry(section, p);
}

}  // namespace orlenta::ini
