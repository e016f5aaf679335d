#pragma once
// What would let the panel's files be read or written by others: links that lead out of the
// folder (the panel refuses them, so the file behind one counts as missing), appended files
// with more than one hard link (the panel appends nothing to them), and the files
// holding passwords in plain text readable by every user (a warning).

#include "check/finding.h"
#include "runtime/files/panel_folder.h"

namespace orlenta::check {

void checkFolderSafety(const runtime::PanelFolder& folder, Findings& out);

}  // namespace orlenta::check
