#pragma once
// The INI file service: reads a whole INI-style file into two tables, answers lookups and
// changes from them and writes the file back when it is closed after a change. One file is
// open at a time; the tables are process-wide and live in the Context.

#include <cstdint>
#include <string>

#include "base/variant.h"
#include "control/support/context.h"

namespace orlenta::ini {

// The process-wide tables (ini/ini_tables.h), created on first use.
IniTables& iniTablesOf(Context& ctx);

// True when the file was read to its end. False also when an earlier file was still open (its
// write failed): that file's changes are given up and the requested file is read all the same.
// While reading, failures pass to the caller.
bool OpenIni(Context& ctx, const std::string& name, bool resolve, bool message);
// Writes the file back when it was changed, as one durable atomic replace: after a crash the
// file holds its old or its new contents. Tables that are not the file's own (see
// ini_service.cpp) are never written; that, and failures while writing, pass to the caller.
void CloseIni(Context& ctx);
std::string FindeIniEintrag(Context& ctx, const std::string& section, const std::string& key,
                            bool message);
std::string InputIniString(Context& ctx, const std::string& section, const std::string& key,
                           bool message);
int16_t InputIniBoolean(Context& ctx, const std::string& section, const std::string& key,
                        bool message);
// Refuses (and reports) what would not read back as written: a line break anywhere, a "]" in
// the section name, a "=" or "[" in the key.
void OutputIni(Context& ctx, const Variant& value, const std::string& section,
               const std::string& key);

}  // namespace orlenta::ini
