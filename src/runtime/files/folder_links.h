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
// link to the same place in the copy. Refuses, before copying anything, a folder with links
// that lead out; and, before copying it, a file the panel would refuse to read: a FIFO, a
// device or a socket (kNotRegular), a file over the size limit of its kind ("File too
// large: ..."). nullopt when done, else why not, naming the file.
std::optional<std::string> copyPanelFolder(const std::string& from, const std::string& to);

}  // namespace orlenta::runtime
