#pragma once
// orlenta-panel --script FILE [--panel DIR]: a session script on a fresh copy of the panel
// folder, offscreen, with its dumps on standard output.

#include <QString>

namespace orlenta::app {

// FILE "-" reads standard input; `panel` empty: the sample panel folder. Returns the exit
// status: 0 all held, 1 an expectation failed, 2 a malformed script or an unusable folder.
// `journal`: reports and audit records go to the system journal as well.
int runScriptMode(const QString& scriptFile, const QString& panel, const QString& sampleFolder,
                  bool journal);

}  // namespace orlenta::app
