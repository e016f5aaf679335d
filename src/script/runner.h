#pragma once
// Runs a session script against a driver: dumps go to `out`, one JSON object a line; reasons
// for a malformed script, failed expectations and steps that could not run go to `err`.

#include <ostream>
#include <string_view>

#include "script/script.h"
#include "script/script_driver.h"

namespace orlenta::script {

// The exit status of a session.
inline constexpr int kAllHeld = 0;
inline constexpr int kExpectationFailed = 1;
inline constexpr int kUnusable = 2;  // a malformed script or an unusable panel folder

// Tells why the script is malformed ("line 3: no key named Tab"); returns kUnusable.
int rejected(const ScriptError& error, std::ostream& err);

// Runs every step, also after a failed expectation; a malformed script is rejected.
int runSteps(const ParsedScript& script, ScriptDriver& driver, std::ostream& out,
             std::ostream& err);

// Parses the text first; a malformed script runs nothing.
int runScript(std::string_view text, ScriptDriver& driver, std::ostream& out, std::ostream& err);

}  // namespace orlenta::script
