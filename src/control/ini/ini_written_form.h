#pragma once
// The file as CloseIni writes it back from the tables.

#include <string>

#include "control/ini/ini_tables.h"

namespace orlenta::ini {

// For each section in table order its line "[Name]", then its entries "Name=Wert", each line
// ended by CRLF, nothing around the "=" and no blank lines. Names and values keep their bytes
// exactly, whatever their encoding. Entries before the first section are not written.
std::string writtenForm(const IniTables& tables);

}  // namespace orlenta::ini
