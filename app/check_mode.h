#pragma once
// The modes of orlenta-panel that run no screen: --check tests a panel folder, --audit prints
// its change audit. Both need no display.

#include <QString>
#include <functional>

#include "app/options.h"

namespace orlenta::app {

// Prints one line per finding on standard output (`format` "json": one object a line); 0
// clean, 1 findings, 2 folder unreadable.
int runCheck(const QString& folder, const QString& format);

// --check or --audit on the folder of the options (none: the sample panel folder).
int runWithoutScreen(const Options& options, const std::function<QString()>& sampleFolder, int argc,
                     char** argv);

}  // namespace orlenta::app
