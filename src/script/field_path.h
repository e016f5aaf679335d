#pragma once
// Dotted paths into a dump: "footer.9.enabled", array items by position from 0. Object keys
// may hold dots themselves ("vars.parameter<.pass_1>.value"): a path segment joins with the
// following ones until it names a key.

#include <string_view>

#include <nlohmann/json.hpp>

namespace orlenta::script {

// The field, or nullptr when the dump has none at that path.
const nlohmann::json* findField(const nlohmann::json& root, std::string_view path);
nlohmann::json* findField(nlohmann::json& root, std::string_view path);

}  // namespace orlenta::script
