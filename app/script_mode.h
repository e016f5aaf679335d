#pragma once
// orlenta-panel --script FILE [--panel DIR] [--host memory|qt]: a session script on a fresh
// copy of the panel folder, on the Qt host offscreen or on the headless host, with its dumps on
// standard output. Both hosts run the same panel runtime and give the same dumps.

#include <QString>

namespace orlenta::app {

// FILE "-" reads standard input; `panel` empty: the sample panel folder. Returns the exit
// status: 0 all held, 1 an expectation failed, 2 a malformed script or an unusable folder.
// `journal`: reports and audit records go to the system journal as well. `memoryHost`: the
// headless host instead of the Qt host.
int runScriptMode(const QString& scriptFile, const QString& panel, const QString& sampleFolder,
                  bool journal, bool memoryHost);

}  // namespace orlenta::app
