#include "control/ini/ini_tables.h"

#include <cstring>

#include "base/failure.h"
#include "base/int16.h"
#include "base/text.h"

namespace orlenta::ini {

namespace {

constexpr uint64_t kSectionSeed = 0x243F6A8885A308D3ull;
constexpr uint64_t kMix = 0xBF58476D1CE4E5B9ull;

// A hash that a name shares with every spelling of it in another letter case: the 0x20 bit of
// each byte is left out, which joins every ASCII letter with its other case (and a few other
// pairs of bytes, which the comparison of the names then tells apart). Eight bytes at a time.
uint64_t foldedHash(std::string_view name, uint64_t seed) {
  constexpr uint64_t kFold = 0xDFDFDFDFDFDFDFDFull;
  uint64_t h = seed ^ (name.size() * 0x9E3779B97F4A7C15ull);
  size_t i = 0;
  for (; i + 8 <= name.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, name.data() + i, 8);
    h = (h ^ (word & kFold)) * kMix;
    h ^= h >> 31;
  }
  if (i < name.size()) {
    uint64_t word = 0;
    for (size_t j = 0; i + j < name.size(); ++j)
      word |= static_cast<uint64_t>(static_cast<unsigned char>(name[i + j])) << (8 * j);
    h = (h ^ (word & kFold)) * kMix;
    h ^= h >> 31;
  }
  h *= 0x94D049BB133111EBull;
  return h ^ (h >> 29);
}

// Keys are indexed per section: the same key in two sections lands in different slots.
uint64_t entrySeed(int16_t section) {
  return (static_cast<uint64_t>(section) + 1) * kMix;
}

uint32_t tagOf(uint64_t hash) {
  return static_cast<uint32_t>(hash >> 56) << 24;
}
constexpr uint32_t kRef = 0x00FFFFFF;

// An entry's slot reference: its section in the upper bits, its place in the section below.
constexpr uint32_t kOffsetBits = 14;
constexpr uint32_t entryRef(int16_t section, int16_t offset) {
  return static_cast<uint32_t>(section) << kOffsetBits | static_cast<uint32_t>(offset);
}
constexpr int16_t sectionOf(uint32_t slot) {
  return static_cast<int16_t>((slot & kRef) >> kOffsetBits);
}
constexpr int16_t offsetOf(uint32_t slot) {
  return static_cast<int16_t>(slot & ((1u << kOffsetBits) - 1));
}

void assignUpper(std::string& out, std::string_view name) {
  out.assign(name);
  for (char& c : out) c = upperCase(c);
}

// Assigning in place keeps the strings' storage from the file before.
void setEntry(IniEintrag& e, std::string_view name, std::string_view value) {
  e.Name.assign(name);
  assignUpper(e.NameGross, name);
  e.Wert.assign(value);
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
  for (int i = 0; i < usedSections_; ++i) sectionSlots_[usedSectionSlots_[i]] = 0;
  for (int i = 0; i < usedEntries_; ++i) entrySlots_[usedEntrySlots_[i]] = 0;
  usedSections_ = 0;
  usedEntries_ = 0;
  settings.clear();
}

int16_t IniTables::findSection(std::string_view name) const {
  const uint64_t hash = foldedHash(name, kSectionSeed);
  const uint32_t tag = tagOf(hash);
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
    if ((slot & ~kRef) != tag || sectionOf(slot) != section) continue;
    const int16_t entry = i16::add(first, offsetOf(slot));
    if (equalsIgnoringCase(IniEintraege(entry).NameGross, key)) return entry;
  }
}

void IniTables::indexSection(int16_t section) {
  const std::string& name = IniSektionen(section).NameGross;
  const uint64_t hash = foldedHash(name, kSectionSeed);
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

void IniTables::indexEntry(int16_t section, int16_t entry) {
  const int16_t first = IniSektionen(section).ErsterEintrag;
  const std::string& name = IniEintraege(entry).NameGross;
  const uint64_t hash = foldedHash(name, entrySeed(section));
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
  if (AnzahlSektionen >= kMaxSektionen) throw tooManySections();
  const int16_t k = i16::add(AnzahlSektionen, 1);
  IniSektion& s = IniSektionen(k);
  s.Name.assign(name);
  assignUpper(s.NameGross, name);
  s.ErsterEintrag = i16::add(AnzahlEintraege, 1);
  s.LetzterEintrag = 0;
  AnzahlSektionen = k;
  indexSection(k);
}

void IniTables::appendEntry(std::string_view name, std::string_view value) {
  if (AnzahlEintraege >= kMaxEintraege) throw tooManyEntries();
  const int16_t n = i16::add(AnzahlEintraege, 1);
  setEntry(IniEintraege(n), name, value);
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
  const int16_t p =
      s.LetzterEintrag >= s.ErsterEintrag ? i16::add(s.LetzterEintrag, 1) : s.ErsterEintrag;
  for (int16_t i = AnzahlEintraege; i >= p; --i) IniEintraege(i + 1) = std::move(IniEintraege(i));
  AnzahlEintraege = i16::add(AnzahlEintraege, 1);
  s.LetzterEintrag = p;
  setEntry(IniEintraege(p), name, value);
  for (int16_t k = i16::add(section, 1); k <= AnzahlSektionen; ++k) {
    IniSektion& later = IniSektionen(k);
    later.ErsterEintrag = i16::add(later.ErsterEintrag, 1);
    later.LetzterEintrag = i16::add(later.LetzterEintrag, 1);
  }
  indexEntry(section, p);
}

}  // namespace orlenta::ini
