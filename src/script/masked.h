#pragma once
// Passwords masked in what a failed expectation prints: standard error ends up in logs that
// anybody may read. A password is shown as the input line shows it, one '*' a character; the
// dumps on standard output stay as the script asked for them.

#include <string_view>

#include <nlohmann/json.hpp>

#include "script/script.h"

namespace orlenta::script {

// The dump the query gave, with every password in it masked: the value of a password
// variable (`var`, `vars`), the text of a file that holds passwords (`file`).
nlohmann::json maskedDump(const Query& query, nlohmann::json dump);

// Every text and number in the value masked; true, false and null stay.
nlohmann::json maskedWhole(const nlohmann::json& value);

// Whether the text names a password variable anywhere ("vars.parameter<.pass_2>.value").
bool namesPassword(std::string_view text);

}  // namespace orlenta::script
