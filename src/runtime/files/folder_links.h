#pragma once
// The symbolic links of a panel folder, and copies of a folder that keep them.

#include <optional>
#include <string>
#include <vector>

namespace orlenta::runtime {

// Every symbolic link in the folder and below it whose target lies outside the folder,
// relative to the folder ("Parameter/Program.ini"), in the order found.
std::vector<std::string> linksLeadingOut(const std::string& root);

// Copies the folder into the existing folder `to`, without following a link: a link stays a
// link to the same place in the copy. Nothing but folders, regular files and links is copied
// (a FIFO or a device would block or do something). Refuses, before copying anything, a
// folder with links that lead out. nullopt when done, else why not.
std::optional<std::string> copyPanelFolder(const std::string& from, const std::string& to);

}  // namespace orlenta::runtime
