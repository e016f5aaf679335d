/*
 * Builds the text in two passes over the same lines: the first adds up their sizes, the second
 * copies the bytes into a string allocated once.
 */
#include "control/ini/ini_written_form.h"

#include <cstring>

namespace orlenta::ini {

namespace {

template <class Line>
void forEachLine(const IniTables& t, Line&& line) {
  for (int k = 1; k <= t.AnzahlSektionen; ++k) {
    const IniSektion& s = t.IniSektionen(k);
    line("[", s.Name, "]");
    // A section without entries has its last index below its first, so only its header line comes
    // out.
    for (int i = s.ErsterEintrag; i <= s.LetzterEintrag; ++i) {
      const IniEintrag& e = t.IniEintraege(i);
      line(e.Name, "=", e.Wert);
    }
  }
}

}  // namespace

std::string writtenForm(const IniTables& tables) {
  size_t size = 0;
  forEachLine(tables, [&](std::string_view a, std::string_view b, std::string_view c) {
    // The 2 is the CRLF that the second pass puts after each line: "[S]" counts 3 + 2 = 5. Both
    // passes must agree, or memcpy would leave the buffer.
    size += a.size() + b.size() + c.size() + 2;
  });
  std::string text(size, '\0');
  char* out = text.data();
  const auto put = [&](std::string_view piece) {
    std::memcpy(out, piece.data(), piece.size());
    out += piece.size();
  };
  forEachLine(tables, [&](std::string_view a, std::string_view b, std::string_view c) {
    put(a);
    put(b);
    put(c);
    put("\r\n");
  });
  return text;
}

}  // namespace orlenta::ini
