#pragma once
// The process-variable file: readable line by line, and every variable the screen reads
// present with a value of a type the screen converts.

#include <map>
#include <string>

#include "check/finding.h"
#include "runtime/files/panel_folder.h"
#include "runtime/variables/variable_file.h"

namespace orlenta::check {

// The variables the other checks depend on (the screen's, the language), as the panel reads
// them with the journal laid over the file, and where each was found: a folder of 100 000
// variables keeps these few, never a second copy of the whole file.
struct CheckedVariables {
  runtime::VariableMap values;
  std::map<std::string, Finding> places;  // file and line, without a message
  // Where a variable stands; the file without a line when it is not there.
  Finding place(const std::string& name) const;
  std::string file;
};

// The findings go to `out`.
CheckedVariables checkVariables(const runtime::PanelFolder& folder, Findings& out);

}  // namespace orlenta::check
