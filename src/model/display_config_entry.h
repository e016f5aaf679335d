#pragma once
// One entry of the display configuration (Orlenta\Orlenta.ini) read the way the INI file
// service reads it: the first section of the name and its first entry of the key, names
// without regard to letter case. For what the hosts and the runtime take from the file
// besides the control ([Keypad], [Audit]), without opening the service's process-wide tables.

#include <optional>
#include <string>
#include <string_view>

namespace orlenta::runtime {

// The display configuration below the panel folder, as the control names it.
inline constexpr const char* kDisplayConfigFile = "Orlenta\\Orlenta.ini";

// The value, blanks around it removed; nullopt when the section or the entry is missing.
std::optional<std::string> displayConfigEntry(std::string_view fileText, std::string_view section,
                                              std::string_view key);

}  // namespace orlenta::runtime
