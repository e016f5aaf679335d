#pragma once
// How the text of an INI file fills the tables: the one rule OpenIni and a merge of settings
// into a file (ini_merge.h) share.

#include <string_view>

#include "control/ini/ini_tables.h"

namespace orlenta::ini {

// Each line in turn, lines ended by CRLF, LF or a lone CR, the last one also without an end: a
// section line appends a section, an entry line an entry (ini_line.h), every other line is
// left out. Fails beyond the limits, the lines before in the tables.
void readText(IniTables& t, std::string_view text);

}  // namespace orlenta::ini
