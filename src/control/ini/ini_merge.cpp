#include "control/ini/ini_merge.h"

#include <memory>
#include <new>

#include "base/failure.h"
#include "control/ini/ini_reading.h"
#include "control/ini/ini_store.h"
#include "control/ini/ini_tables.h"
#include "control/ini/ini_written_form.h"

namespace orlenta::ini {

namespace {

// The tables are large (fixed arrays of every section and entry the service takes): each
// thread that merges keeps one for its next merge, allocated on its first, rather than
// building one per merge (docs/benchmarks.md, "INI file service").
IniTables& threadTables() {
  thread_local std::unique_ptr<IniTables> tables;
  if (!tables) tables = std::make_unique<IniTables>();
  return *tables;
}

}  // namespace

std::string mergedIniFile(const std::optional<std::string>& current,
                          const std::vector<IniSetting>& settings) {
  try {
    IniTables& t = threadTables();
    t.clear();
    if (current) readText(t, *current);
    for (const IniSetting& s : settings) storeSetting(t, s.section, s.key, s.value);
    return writtenForm(t);
  } catch (const std::bad_alloc&) {
    throw failure(err::kOutOfMemory);
  }
}

}  // namespace orlenta::ini
