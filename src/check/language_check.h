#pragma once
// The language texts the panel shows, in every language file of the panel folder: each text
// of base/text_keys.h that the screen or a feature the folder configures (a controller, the
// keypad, the password policy) shows. A missing caption of the screen is a finding; any other
// missing text a warning, since its built-in text stands in.

#include "check/display_config.h"
#include "check/finding.h"
#include "runtime/files/panel_folder.h"
#include "runtime/variables/variable_file.h"

namespace orlenta::check {

// `variables` for the language the panel starts in and the keypad's setting.
void checkLanguages(const runtime::PanelFolder& folder, const runtime::VariableMap& variables,
                    const DisplayConfig& config, Findings& out);

}  // namespace orlenta::check
