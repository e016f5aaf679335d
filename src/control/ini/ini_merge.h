#pragma once
// The INI service's write as a pure function: the settings of a save merged into the file as
// it stands when it is written, for a store that writes later, on a thread of its own, while
// another program may have changed other sections meanwhile.

#include <optional>
#include <string>
#include <vector>

#include "platform/system.h"

namespace orlenta::ini {

// The file as the INI service writes it after reading `current` (nullopt: no file stood there)
// and storing each setting in turn: every section, entry and line the service keeps stays as
// read, an existing key gets its value, a missing key goes after its section's last entry, a
// missing section after all others. Throws a Failure beyond the service's limits or for a
// setting that would not read back as written. Uses no Context and no process-wide state:
// callable from any thread while the screen's thread uses the service.
std::string mergedIniFile(const std::optional<std::string>& current,
                          const std::vector<IniSetting>& settings);

}  // namespace orlenta::ini
