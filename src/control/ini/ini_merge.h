#pragma once
// Settings merged into an INI file as it stands, by the INI service's own rules.

#include <optional>
#include <string>
#include <vector>

#include "platform/system.h"

namespace orlenta::ini {

// The file as the INI service writes it after reading `current` (nullopt: no file stood
// there) and storing each setting in turn. Throws a Failure beyond the service's limits or for
// a setting that would not read back as written. Uses no process-wide state.
std::string mergedIniFile(const std::optional<std::string>& current,
                          const std::vector<IniSetting>& settings);

}  // namespace orlenta::ini
