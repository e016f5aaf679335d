#pragma once
// Who holds the flock on a folder: the panel folder of the process that locked it, as that
// process sees it, read from /proc (the system's table of locks, and the holder's open files).

#include <optional>
#include <string>

namespace orlenta::runtime {

// The panel folder of the process whose flock stands on the open folder `folder`: the
// outermost folder it holds locked that is this folder or holds it (a panel locks its own
// folder and each folder it writes in, all below its own). nullopt where it cannot be told: a
// process of another user, of another namespace, or no /proc.
std::optional<std::string> lockHoldersPanel(int folder);

}  // namespace orlenta::runtime
