#pragma once
// The dumps as JSON objects, built from what a driver tells; members in the order scripts
// document them.

#include <nlohmann/json.hpp>

#include "script/dump_data.h"
#include "script/script.h"
#include "script/script_driver.h"

namespace orlenta::script {

using Json = nlohmann::ordered_json;

// A value as a dump shows it: text, number, true or false, null for Null, Empty and objects.
Json valueJson(const Variant& value);

Json toJson(const VarsInspection& in);
Json toJson(const VarInspection& in);
Json toJson(const FileInspection& in);
Json toJson(const FooterInspection& in);
Json toJson(const ElementInspection& in);
Json toJson(const InputInspection& in);
Json toJson(const KeypadInspection& in);
Json toJson(const AuditInspection& in);
Json toJson(const SurfaceInspection& in);
Json toJson(const StateInspection& in);
Json toJson(const ReportsInspection& in);
Json toJson(const MessagesInspection& in);
Json toJson(const LevelsInspection& in);
Json toJson(const SaveInspection& in);

// What `dump` prints for the query.
Json inspect(ScriptDriver& driver, const Query& query);

// One line of output; texts that are not UTF-8 never make it fail.
std::string printed(const Json& json);

}  // namespace orlenta::script
