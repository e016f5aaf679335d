/*
 * Answers each INI call without touching a file: opening reports false, lookups give an empty
 * string, the Boolean read gives 0, and closing and output do nothing.
 */
#include "ini/ini_service.h"

namespace orlenta::ini {
bool OpenIni(Context&, const std::string&, bool, bool) { return false; }
void CloseIni(Context&) {}
std::string FindeIniEintrag(Context&, const std::string&, const std::string&, bool) { return {}; }
std::string InputIniString(Context&, const std::string&, const std::string&, bool) { return {}; }
int16_t InputIniBoolean(Context&, const std::string&, const std::string&, bool) { return 0; }
void OutputIni(Context&, const Variant&, const std::string&, const std::string&) {}
}  // namespace orlenta::ini
