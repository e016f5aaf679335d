#include "runtime/variables/variable_journal.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "base/failure.h"

namespace orlenta::runtime {

namespace {

uint32_t checksum(std::string_view bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes at most 4 GiB a call.
  while (!bytes.empty()) {
    const auto part = static_cast<uInt>(std::min<size_t>(bytes.size(), 1u << 30));
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), part);
    bytes.remove_prefix(part);
  }
  return static_cast<uint32_t>(crc);
}

Failure damaged(size_t at, const std::string& what) {
  return Failure(err::kTypeMismatch,
                 "Process-variable journal, byte " + std::to_string(at) + ": " + what,
                 "VariableStore");
}

struct Header {
  uint32_t crc = 0;
  size_t length = 0;
  size_t size = 0;  // of the header line with its LF
};

enum class Read { Whole, CutShort, Malformed };

// The header at the start of `rest`, and whether its body follows in full.
Read readHeader(std::string_view rest, Header& h) {
  const size_t lf = rest.find('\n');
  if (lf == std::string_view::npos) return Read::CutShort;
  const std::string_view line = rest.substr(0, lf);
  const char* p = line.data();
  const char* end = p + line.size();
  if (line.size() < 11 || line[0] != '@' || line[9] != ' ' ||
      std::from_chars(p + 1, p + 9, h.crc, 16).ptr != p + 9 ||
      std::from_chars(p + 10, end, h.length).ptr != end)
    return Read::Malformed;
  h.size = lf + 1;
  return h.length <= rest.size() - h.size ? Read::Whole : Read::CutShort;
}

}  // namespace

std::string journalRecord(std::string_view body) {
  char header[32];
  const int n = std::snprintf(header, sizeof header, "@%08x %zu\n", checksum(body), body.size());
  std::string record(header, static_cast<size_t>(n));
  record.append(body);
  return record;
}

JournalContents readJournal(std::string_view bytes) {
  JournalContents out;
  size_t at = 0;
  while (at < bytes.size()) {
    const std::string_view rest = bytes.substr(at);
    Header h;
    const Read read = readHeader(rest, h);
    // The save a crash cut short; a last line that is no header can be the start of one.
    if (read == Read::CutShort || (read == Read::Malformed && rest.find('\n') + 1 == rest.size()))
      break;
    if (read == Read::Malformed) throw damaged(at, "not the start of a record");
    const std::string_view body = rest.substr(h.size, h.length);
    if (checksum(body) != h.crc) {
      if (h.size + h.length == rest.size()) break;  // cut short, its length already there
      throw damaged(at, "a record fails its checksum");
    }
    try {
      overlayVariableFile(body, out.changes);
    } catch (const Failure& f) {
      throw damaged(at, f.description());
    }
    at += h.size + h.length;
    ++out.records;
    out.completeLength = at;
  }
  return out;
}

}  // namespace orlenta::runtime
