#pragma once
// How the lines of an INI file fill the tables: the one rule OpenIni, which reads a file line
// by line, and a merge of settings into a file's text (ini_merge.h) share.

#include <string_view>

#include "control/ini/ini_tables.h"

namespace orlenta::ini {

// A section line appends a section, an entry line an entry (ini_line.h), every other line is
// left out. Fails beyond the limits.
void readLine(IniTables& t, std::string_view line);

// Each line of the text in turn, lines ended by CRLF, LF or a lone CR, the last one also
// without an end. Fails beyond the limits, the lines before in the tables.
void readText(IniTables& t, std::string_view text);

}  // namespace orlenta::ini
