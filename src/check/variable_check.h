#pragma once
// The process-variable file: readable line by line, and every variable the screen reads
// present with a value of a type the screen converts.

#include <string>

#include "check/finding.h"
#include "runtime/files/panel_folder.h"
#include "runtime/variables/variable_file.h"

namespace orlenta::check {

// The values read, for the checks that depend on them (the language variable); the
// findings go to `out`.
runtime::VariableMap checkVariables(const runtime::PanelFolder& folder, Findings& out);

}  // namespace orlenta::check
