#pragma once
// The language texts the screen shows, in every language file of the panel folder.

#include <string>

#include "check/finding.h"
#include "runtime/files/panel_folder.h"
#include "runtime/reports/not_saved_text.h"
#include "runtime/variables/variable_file.h"

namespace orlenta::check {

// The text keys of the screen's captions and of its message when editing is not permitted.
// The failed-save box has a built-in text: its missing text is only a warning.
inline constexpr const char* kScreenTexts[] = {"@Orlenta.0",    "@Orlenta.1", "@Brevane.1",
                                               "@Brevane.2",    "@Brevane.3", "@Brevane.4",
                                               "Standard.15000"};

// `variables` for the language the panel starts in.
void checkLanguages(const runtime::PanelFolder& folder, const runtime::VariableMap& variables,
                    Findings& out);

}  // namespace orlenta::check
