#pragma once
// The name a plant knows a panel by, in its audit and in the system journal: [Panel] Name= of
// the display configuration, else the instance of the service it runs as
// (orlenta-panel@machine7.service: "machine7"), else the panel folder's own name.
//
//   [Panel]
//   Name=Presse 7

#include <optional>
#include <string>
#include <string_view>

#include "runtime/files/disk_files.h"

namespace orlenta::runtime {

inline constexpr const char* kPanelSection = "Panel";
inline constexpr const char* kPanelNameKey = "Name";

// The instance of a template unit's name; nullopt for a unit that has none.
std::optional<std::string> unitInstance(std::string_view unit);

// `folder` is the panel folder's path. Never throws: what cannot be read names nothing.
std::string panelName(DiskFiles& disk, const std::string& folder);

}  // namespace orlenta::runtime
