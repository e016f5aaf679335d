#include "control/ini/ini_merge.h"

#include <memory>

#include "control/ini/ini_line.h"
#include "control/ini/ini_tables.h"
#include "control/ini/ini_written_form.h"

namespace orlenta::ini {

namespace {

void storeSetting(IniTables& t, const IniSetting& s) {
  if (!writableSectionName(s.section) || !writableKey(s.key) || !writableValue(s.value))
    throw Failure(err::kInvalidCall, "INI change refused: it would not read back as written",
                  "IniMerge");
  const int16_t k = t.findSection(s.section);
  const int16_t e = t.findEntry(k, s.key);
  if (e != 0) {
    t.IniEintraege(e).Wert.assign(s.value);
  } else if (k != 0) {
    if (t.AnzahlEintraege >= kMaxEintraege) throw tooManyEntries();
    t.insertEntry(k, s.key, s.value);
  } else {
    if (t.AnzahlSektionen >= kMaxSektionen) throw tooManySections();
    if (t.AnzahlEintraege >= kMaxEintraege) throw tooManyEntries();
    t.appendSection(s.section);
    t.appendEntry(s.key, s.value);
  }
}

}  // namespace

std::string mergedIniFile(const std::optional<std::string>& current,
                          const std::vector<IniSetting>& settings) {
  auto t = std::make_unique<IniTables>();
  if (current) {
    std::string_view rest = *current;
    while (!rest.empty()) {
      size_t end = rest.find_first_of("\r\n");
      const std::string_view line = rest.substr(0, end);
      if (end == std::string_view::npos)
        end = rest.size();
      else if (rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n')
        ++end;
      rest.remove_prefix(std::min(end + 1, rest.size()));
      const IniLine z = classifyLine(line);
      if (z.kind == IniLine::Kind::Section) t->appendSection(z.name);
      if (z.kind == IniLine::Kind::Entry) t->appendEntry(z.name, z.value);
    }
  }
  for (const IniSetting& s : settings) storeSetting(*t, s);
  return writtenForm(*t);
}

}  // namespace orlenta::ini
