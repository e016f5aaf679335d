#pragma once
// Panels that finish off the GUI thread. A widget that goes leaves its runtime and session
// here (PanelHost::Remains): a thread of their own ends them, so that the save under way
// reaches its outcome (the controller given its TimeoutMs, the writer writing what is left)
// and the folder is let go, while the widget's Qt objects are already gone. Nothing of them
// reaches Qt or the widget any more. A widget opened on a folder whose panel still finishes
// waits for it; the application's end (QCoreApplication's destructor, else the process's
// exit) waits for all of them.
//
//   finishing::waitFor(folder);                  // before a panel is opened on the folder
//   finishing::finish(host.release());           // the host itself then goes at once

#include <string>

#include "hosts/qt/panel_host.h"

namespace orlenta::qt::finishing {

// Hands them to a thread of their own; ends them here when no thread can be started.
void finish(PanelHost::Remains remains) noexcept;
// Waits until the panel of that folder has finished, if one is finishing.
void waitFor(const std::string& folder) noexcept;
// Waits until every one has finished.
void waitForAll() noexcept;

}  // namespace orlenta::qt::finishing
