#pragma once
// orlenta-panel --audit: the change audit of a panel folder, or of a plant's panels from a
// collector's journal files, in the form and with the filters the options name; with --verify
// the audit's hash chain checked instead.

#include <QString>

#include "app/options.h"

namespace orlenta::app {

// 0 also when nothing is audited yet; 1 when --verify finds a record changed, removed or
// moved; 2 when the folder or its audit cannot be read.
int runAudit(const Options& options, const QString& folder);

}  // namespace orlenta::app
