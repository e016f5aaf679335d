/*
 * Holds one INI file's sections and entries in two tables and finds names through a hash index
 * over each. appendSection opens an empty range, appendEntry extends the last section's range, and
 * insertEntry makes room for an entry in an earlier one. They fill the row and set its range
 * before indexing it, because indexSection and indexEntry read both back. findSection's result is
 * what findEntry takes, and 0 means not found in either.
 */
#include "control/ini/ini_tables.h"

#include "base/failure.h"
#include "base/int16.h"
#include "base/text.h"
#include "control/ini/ini_names.h"

namespace orlenta::ini {

namespace {

constexpr uint64_t kSectionSeed = 0x243F6A8885A308D3ull;
constexpr uint64_t kMix = 0xBF58476D1CE4E5B9ull;

// Keys are indexed per section: the same key in two sections lands in different slots.
uint64_t entrySeed(int16_t section) {
  // The factor is odd, so two sections cannot share a seed. Adding 1 keeps the seed from being 0
  // for section 0, which appendEntry passes for entries ahead of the first section.
  return (static_cast<uint64_t>(section) + 1) * kMix;
}

// Probing starts from the low bits of the hash and the tag takes the top 8, so names that start at
// the same slot can still be told apart without comparing strings.
uint32_t tagOf(uint64_t hash) {
  return static_cast<uint32_t>(hash >> 56) << 24;
}
constexpr uint32_t kRef = 0x00FFFFFF;

// An entry's slot reference: its section in the upper bits, its place in the section below.
constexpr uint32_t kOffsetBits = 14;
// Section 3 with offset 5 gives 3 * 16384 + 5 = 49157. Sections up to 1000 need 10 bits above the
// offset's 14, which leaves the tag byte free. Sections count from 1, so a reference is not 0, the
// mark of an empty slot.
constexpr uint32_t entryRef(int16_t section, int16_t offset) {
  return static_cast<uint32_t>(section) << kOffsetBits | static_cast<uint32_t>(offset);
}
constexpr int16_t sectionOf(uint32_t slot) {
  return static_cast<int16_t>((slot & kRef) >> kOffsetBits);
}
constexpr int16_t offsetOf(uint32_t slot) {
  return static_cast<int16_t>(slot & ((1u << kOffsetBits) - 1));
}

// Assigning in place keeps the strings' storage from the file before. Returns the name's hash
// under the seed.
uint64_t setEntry(IniEintrag& e, std::string_view name, std::string_view value, uint64_t seed) {
  assignShort(e.Name, name);
  assignShort(e.Wert, value);
  return assignUpperHashed(e.NameGross, name, seed);
}

}  // namespace

Failure tooManySections() {
  return Failure(err::kSubscript, "More than 1000 sections in one INI file", kOwnSource);
}

Failure tooManyEntries() {
  return Failure(err::kSubscript, "More than 10000 entries in one INI file", kOwnSource);
}

void IniTables::clear() {
  AnzahlSektionen = 0;
  AnzahlEintraege = 0;
  // The lists of used slots are valid only up to their counters, so the slots are zeroed before
  // the counters are.
  for (int i = 0; i < usedSections_; ++i) sectionSlots_[usedSectionSlots_[i]] = 0;
  for (int i = 0; i < usedEntries_; ++i) entrySlots_[usedEntrySlots_[i]] = 0;
  usedSections_ = 0;
  usedEntries_ = 0;
  settings.clear();
}

int16_t IniTables::findSection(std::string_view name) const {
  const uint64_t hash = foldedHash(name, kSectionSeed);
  const uint32_t tag = tagOf(hash);
  // An empty slot ends the search. One is always reached, as at most 1000 of the 2048 slots are in
  // use, and slots are emptied only all together in clear, so no gap hides a later match.
  for (uint32_t i = hash & (kSectionSlots - 1);; i = (i + 1) & (kSectionSlots - 1)) {
    const uint32_t slot = sectionSlots_[i];
    if (slot == 0) return 0;
    const auto section = static_cast<int16_t>(slot & kRef);
    if ((slot & ~kRef) == tag && equalsIgnoringCase(IniSektionen(section).NameGross, name))
      return section;
  }
}

int16_t IniTables::findEntry(int16_t section, std::string_view key) const {
  if (section < 1 || section > AnzahlSektionen) return 0;
  const uint64_t hash = foldedHash(key, entrySeed(section));
  const uint32_t tag = tagOf(hash);
  const int16_t first = IniSektionen(section).ErsterEintrag;
  for (uint32_t i = hash & (kEntrySlots - 1);; i = (i + 1) & (kEntrySlots - 1)) {
    const uint32_t slot = entrySlots_[i];
    if (slot == 0) return 0;
    // An offset is only meaningful from its own section's first row, so slots of other sections
    // are passed over. With first 21 and offset 4 the entry is 25.
    if ((slot & ~kRef) != tag || sectionOf(slot) != section) continue;
    const int16_t entry = i16::add(first, offsetOf(slot));
    if (equalsIgnoringCase(IniEintraege(entry).NameGross, key)) return entry;
  }
}

void IniTables::indexSection(int16_t section, uint64_t hash) {
  const std::string& name = IniSektionen(section).NameGross;
  const uint32_t tag = tagOf(hash);
  for (uint32_t i = hash & (kSectionSlots - 1);; i = (i + 1) & (kSectionSlots - 1)) {
    uint32_t& slot = sectionSlots_[i];
    if (slot == 0) {
      slot = tag | static_cast<uint32_t>(section);
      usedSectionSlots_[usedSections_++] = static_cast<uint16_t>(i);
      return;
    }
    // Only the first section of a name is ever found.
    if ((slot & ~kRef) == tag && IniSektionen(static_cast<int16_t>(slot & kRef)).NameGross == name)
      return;
  }
}

void IniTables::indexEntry(int16_t section, int16_t entry, uint64_t hash) {
  const int16_t first = IniSektionen(section).ErsterEintrag;
  const std::string& name = IniEintraege(entry).NameGross;
  const uint32_t tag = tagOf(hash);
  for (uint32_t i = hash & (kEntrySlots - 1);; i = (i + 1) & (kEntrySlots - 1)) {
    uint32_t& slot = entrySlots_[i];
    if (slot == 0) {
      slot = tag | entryRef(section, i16::sub(entry, first));
      usedEntrySlots_[usedEntries_++] = static_cast<uint16_t>(i);
      return;
    }
    // Only the first entry of a key in its section is ever found.
    if ((slot & ~kRef) == tag && sectionOf(slot) == section &&
        IniEintraege(i16::add(first, offsetOf(slot))).NameGross == name)
      return;
  }
}

void IniTables::appendSection(std::string_view name) {
  if (AnzahlSektionen >= kMaxSections) throw tooManySections();
  const int16_t k = i16::add(AnzahlSektionen, 1);
  IniSektion& s = IniSektionen(k);
  assignShort(s.Name, name);
  const uint64_t hash = assignUpperHashed(s.NameGross, name, kSectionSeed);
  s.ErsterEintrag = i16::add(AnzahlEintraege, 1);
  s.LetzterEintrag = 0;
  AnzahlSektionen = k;
  indexSection(k, hash);
}

void IniTables::appendEntry(std::string_view name, std::string_view value) {
  if (AnzahlEintraege >= kMaxEntries) throw tooManyEntries();
  const int16_t n = i16::add(AnzahlEintraege, 1);
  const uint64_t hash = setEntry(IniEintraege(n), name, value, entrySeed(AnzahlSektionen));
  AnzahlEintraege = n;
  // Entries before the first section belong to none: held, never found, never written.
  if (AnzahlSektionen > 0) {
    IniSektionen(AnzahlSektionen).LetzterEintrag = n;
    indexEntry(AnzahlSektionen, n, hash);
  }
}

void IniTables::insertEntry(int16_t section, std::string_view name, std::string_view value) {
  if (AnzahlEintraege >= kMaxEntries) throw tooManyEntries();
  IniSektion& s = IniSektionen(section);
  // With entries 1 to 3 in section 1 and 4 to 6 in section 2, an insert into section 1 gives p =
  // 4: rows 6, 5 and 4 move to 7, 6 and 5, and section 2 becomes 5 to 7.
  const int16_t p =
      s.LetzterEintrag >= s.ErsterEintrag ? i16::add(s.LetzterEintrag, 1) : s.ErsterEintrag;
  // Runs from the top down so that each row has moved on before it is overwritten.
  for (int16_t i = AnzahlEintraege; i >= p; --i) IniEintraege(i + 1) = std::move(IniEintraege(i));
  AnzahlEintraege = i16::add(AnzahlEintraege, 1);
  s.LetzterEintrag = p;
  const uint64_t hash = setEntry(IniEintraege(p), name, value, entrySeed(section));
  // Index slots count from ErsterEintrag, so raising it keeps the later sections' slots right
  // untouched. An empty section stays empty, since both ends rise together.
  for (int16_t k = i16::add(section, 1); k <= AnzahlSektionen; ++k) {
    IniSektion& later = IniSektionen(k);
    later.ErsterEintrag = i16::add(later.ErsterEintrag, 1);
    later.LetzterEintrag = i16::add(later.LetzterEintrag, 1);
  }
  indexEntry(section, p, hash);
}

}  // namespace orlenta::ini
