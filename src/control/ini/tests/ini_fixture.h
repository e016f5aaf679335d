#pragma once
// The INI service on the in-memory platform, and what the tests compare.

#include <gtest/gtest.h>

#include <string>

#include "control/ini/ini_service.h"
#include "control/ini/ini_tables.h"
#include "control/ini/ini_written_form.h"
#include "hosts/memory/memory_platform.h"

namespace orlenta::ini {

class IniTest : public ::testing::Test {
 protected:
  static constexpr const char* kPath = "/panel/Parameter/Program.ini";

  IniTables& tables() { return iniTablesOf(ctx); }
  std::string& file(const std::string& path = kPath) { return mp.files.files[path]; }
  bool hasFile(const std::string& path = kPath) { return mp.files.files.count(path) != 0; }
  // What the tables would write, also when nothing changed.
  std::string held() { return writtenForm(tables()); }

  memory::MemoryPlatform mp;
  Context ctx{mp.platform()};
};

}  // namespace orlenta::ini
