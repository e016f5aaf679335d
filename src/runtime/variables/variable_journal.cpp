#include "runtime/variables/variable_journal.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <system_error>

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
  size_t audit = 0;  // the bytes at the end of the body that are audit records
  size_t size = 0;   // of the header line with its LF
};

enum class Read { Whole, CutShort, Malformed };

// The number that fills [from, to) exactly, in range.
template <typename Number>
bool wholeNumber(const char* from, const char* to, Number& out, int base) {
  const auto [ptr, ec] = std::from_chars(from, to, out, base);
  return ec == std::errc() && ptr == to && from != to;
}

// The header at the start of `rest`, and whether its body follows in full.
Read readHeader(std::string_view rest, Header& h) {
  const size_t lf = rest.find('\n');
  if (lf == std::string_view::npos) return Read::CutShort;
  const std::string_view line = rest.substr(0, lf);
  const char* p = line.data();
  const char* end = p + line.size();
  // An older record has no audit part: "@CRC LENGTH".
  const char* blank = std::find(p + 10, end, ' ');
  h.audit = 0;
  if (line.size() < 11 || line[0] != '@' || line[9] != ' ' ||
      !wholeNumber(p + 1, p + 9, h.crc, 16) || !wholeNumber(p + 10, blank, h.length, 10) ||
      (blank != end && !wholeNumber(blank + 1, end, h.audit, 10)) || h.audit > h.length)
    return Read::Malformed;
  h.size = lf + 1;
  return h.length <= rest.size() - h.size ? Read::Whole : Read::CutShort;
}

// A whole record at `at`: its header reads, its body lies inside the journal, checks, and ends
// where the journal or another record begins.
bool recordAt(std::string_view bytes, size_t at) {
  Header h;
  const std::string_view rest = bytes.substr(at);
  if (readHeader(rest, h) != Read::Whole) return false;
  const size_t end = h.size + h.length;
  if (end != rest.size() && rest[end] != '@') return false;
  return checksum(rest.substr(h.size, h.length)) == h.crc;
}

// Where a whole record starts after `at`, or npos. Every record starts a line.
size_t recordAfter(std::string_view bytes, size_t at) {
  for (size_t lf = bytes.find('\n', at); lf != std::string_view::npos;
       lf = bytes.find('\n', lf + 1))
    if (lf + 1 < bytes.size() && bytes[lf + 1] == '@' && recordAt(bytes, lf + 1)) return lf + 1;
  return std::string_view::npos;
}

}  // namespace

std::string journalRecord(std::string_view body, std::string_view audit) {
  std::string all(body);
  all.append(audit);
  char header[48];
  const int n = audit.empty()
                    ? std::snprintf(header, sizeof header, "@%08x %zu\n", checksum(all), all.size())
                    : std::snprintf(header, sizeof header, "@%08x %zu %zu\n", checksum(all),
                                    all.size(), audit.size());
  return std::string(header, static_cast<size_t>(n)) + all;
}

JournalContents readJournal(std::string_view bytes) {
  JournalContents out;
  size_t at = 0;
  while (at < bytes.size()) {
    const std::string_view rest = bytes.substr(at);
    Header h;
    const Read read = readHeader(rest, h);
    // The save a crash cut short; a last line that is no header can be the start of one. A
    // length that runs past the end with a whole record after it is damage, not a cut.
    if (read == Read::CutShort) {
      const size_t next = recordAfter(bytes, at);
      if (next != std::string_view::npos)
        throw damaged(
            at, "a record runs past the end of the journal, and a whole record follows at byte " +
                    std::to_string(next));
      break;
    }
    if (read == Read::Malformed && rest.find('\n') + 1 == rest.size()) break;
    if (read == Read::Malformed) throw damaged(at, "not the start of a record");
    const std::string_view body = rest.substr(h.size, h.length);
    if (checksum(body) != h.crc) {
      // The last record, whole but not as written: dropped as a cut one is, and told.
      if (h.size + h.length == rest.size()) {
        out.damagedLast = at;
        break;
      }
      throw damaged(at, "a record fails its checksum");
    }
    try {
      overlayVariableFile(body.substr(0, h.length - h.audit), out.changes);
      out.audit = std::string(body.substr(h.length - h.audit));
      out.parts.push_back(out.audit);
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
