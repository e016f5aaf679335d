#pragma once
// Reading the files of the folder under check, and naming them in findings.

#include <optional>
#include <string>
#include <vector>

#include "runtime/files/panel_folder.h"

namespace orlenta::check {

// The lines of a file, read as the panel reads it (nothing outside the folder, a byte order
// mark skipped); nullopt when it cannot be opened. Throws a Failure when reading fails.
std::optional<std::vector<std::string>> readLines(const runtime::PanelFolder& folder,
                                                  const std::string& path);
// For a file that could not be opened: "WHAT cannot be read: WHY" (a FIFO, a link that leads
// out, a file over its size limit, ...); nullopt when nothing stands under the name.
std::optional<std::string> cannotRead(const runtime::PanelFolder& folder, const std::string& path,
                                      const std::string& what);
// A regular file inside the folder stands under the name (links inside followed).
bool isFile(const runtime::PanelFolder& folder, const std::string& path);

// A full path inside the folder as a finding names it: relative, with "/".
std::string shown(const runtime::PanelFolder& folder, const std::string& path);

}  // namespace orlenta::check
