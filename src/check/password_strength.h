#pragma once
// Weak settings of the password levels, named as warnings (they leave the exit status clean):
// a level without a password, two levels with the same one, a password of one repeated
// character or shorter than four. The level is named, never the password.

#include <functional>
#include <string>

#include "check/finding.h"
#include "runtime/variables/variable_file.h"

namespace orlenta::check {

// `at` gives the place of a variable (file and line) for the warning.
void warnWeakPasswords(const runtime::VariableMap& values,
                       const std::function<Finding(const std::string& variable)>& at,
                       Findings& out);

}  // namespace orlenta::check
