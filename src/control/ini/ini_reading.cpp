/*
 * Feeds text to the tables line by line, appending sections and entries in the order read.
 */
#include "control/ini/ini_reading.h"

#include "base/line_splitter.h"
#include "control/ini/ini_line.h"

namespace orlenta::ini {

void readLine(IniTables& t, std::string_view line) {
  const IniLine z = classifyLine(line);
  // z holds views into `line`, valid only while its bytes stand.
  if (z.kind == IniLine::Kind::Section) t.appendSection(z.name);
  if (z.kind == IniLine::Kind::Entry) t.appendEntry(z.name, z.value);
}

void readText(IniTables& t, std::string_view text) {
  runtime::LineSplitter lines(text);
  std::string_view line;
  while (lines.next(line)) readLine(t, line);
}

}  // namespace orlenta::ini
