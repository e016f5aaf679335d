#pragma once
// How a setting is stored in the tables: the one rule OutputIni and a merge of settings into a
// file (ini_merge.h) share, so that both give the same file.

#include <string_view>

#include "control/ini/ini_tables.h"

namespace orlenta::ini {

// The first entry of the key in the first section of the name (letter case aside) gets the
// value; a missing key goes after its section's last entry, a missing section after all
// others. Marks the tables changed. Refuses what would not read back as written (a line break
// anywhere, a "]" in the section name, a "=" or "[" in the key) and fails beyond the limits;
// either way the tables stay unchanged, and beyond the limits they are then no longer the
// file's own (IniOrigin::None), so that the file is not rewritten at all.
void storeSetting(IniTables& t, std::string_view section, std::string_view key,
                  std::string_view value);

}  // namespace orlenta::ini
