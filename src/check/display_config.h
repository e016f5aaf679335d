#pragma once
// The display configuration as the screen's INI reader sees it, kept with line numbers so
// that every finding can name its line; and the lint of the lines that read differently than
// they look.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/finding.h"

namespace orlenta::check {

struct ConfigEntry {
  std::string key, value;
  int line = 0;
};

struct ConfigSection {
  std::string name;
  int line = 0;
  std::vector<ConfigEntry> entries;
};

struct DisplayConfig {
  bool present = false;                 // the file was read (it may still be empty)
  std::vector<ConfigSection> sections;  // in file order, repeated names included

  // What the reader finds: the first section of that name, in it the first such key (both
  // without regard to case).
  const ConfigSection* section(std::string_view name) const;
  const ConfigEntry* find(std::string_view section, std::string_view key) const;

  // The machines with a section of their own, in file order, each once.
  std::vector<int> machines() const;
  // Key i of machine n is in use: its entry reads "TRUE" in any letter case.
  bool inUse(int machine, int key) const;
  // A section the panel never reads stands where this one was meant ([Footr] for Footer):
  // its finding is the one for everything the missing section costs.
  bool misspelt(std::string_view name) const;
};

inline constexpr int kFirstKey = 1, kLastKey = 10;

DisplayConfig readDisplayConfig(const std::vector<std::string>& lines);

// The machine number a section name stands for, as the screen writes it ("Machine" and the
// number without blanks or leading zeros); nullopt for any other name.
std::optional<int> machineOf(std::string_view sectionName);

// The section the panel reads that a section it never reads was probably meant to be
// ([Footr]: "Footer", [Maschine2]: "Machine2"); empty for a section the panel reads and for
// one near none.
std::string meantSection(std::string_view name);

Findings lintDisplayConfig(const std::vector<std::string>& lines, const std::string& file);

}  // namespace orlenta::check
