#include "control/ini/ini_reading.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "control/ini/ini_line.h"

namespace orlenta::ini {

namespace {

// A line is looked at sixteen bytes at a time, as two masks of one bit a byte: where lines end
// and where an "=" or "[" stands. A loop over the bytes would pay a mispredicted branch at
// every line end and every "=" of a file whose lines are a few bytes long.
constexpr size_t kWindow = 16;

struct Marks {
  uint32_t ends = 0;   // CR or LF
  uint32_t marks = 0;  // "=" or "["
};

Marks marksOf(const char* w) {
#if defined(__SSE2__)
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w));
  const __m128i ends =
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')));
  const __m128i marks =
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('=')), _mm_cmpeq_epi8(v, _mm_set1_epi8('[')));
  return {static_cast<uint32_t>(_mm_movemask_epi8(ends)),
          static_cast<uint32_t>(_mm_movemask_epi8(marks))};
#else
  Marks m;
  for (size_t i = 0; i < kWindow; ++i) {
    m.ends |= static_cast<uint32_t>(w[i] == '\n' || w[i] == '\r') << i;
    m.marks |= static_cast<uint32_t>(w[i] == '=' || w[i] == '[') << i;
  }
  return m;
#endif
}

// The text's windows: the sixteen bytes from any place in it, the last ones padded with NULs
// (which end no line and mark nothing) so that no window reads past the text.
class Windows {
 public:
  explicit Windows(std::string_view text)
      : end_(text.data() + text.size()),
        tailStart_(text.size() > kWindow ? end_ - kWindow : text.data()) {
    if (!text.empty()) std::memcpy(tail_, tailStart_, static_cast<size_t>(end_ - tailStart_));
  }
  const char* at(const char* p) const {
    return end_ - p >= static_cast<ptrdiff_t>(kWindow) ? p : tail_ + (p - tailStart_);
  }

 private:
  const char* end_;
  const char* tailStart_;
  char tail_[2 * kWindow] = {};
};

}  // namespace

void readText(IniTables& t, std::string_view text) {
  const Windows windows(text);
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end) {
    // The line's end and its first "=" or "[", window by window.
    const size_t left = static_cast<size_t>(end - p);
    size_t length = 0;
    size_t mark = std::string_view::npos;
    for (;;) {
      const Marks m = marksOf(windows.at(p + length));
      const uint32_t before = m.ends != 0 ? (m.ends & -m.ends) - 1 : 0xFFFF;
      if (mark == std::string_view::npos && (m.marks & before) != 0)
        mark = length + static_cast<size_t>(std::countr_zero(m.marks));
      if (m.ends != 0) {
        length += static_cast<size_t>(std::countr_zero(m.ends));
        break;
      }
      length += kWindow;
      if (length >= left) break;
    }
    if (length > left) length = left;
    const char* stop = p + length;
    const IniLine z = classifyAt(std::string_view(p, length), mark);
    if (z.kind == IniLine::Kind::Section) t.appendSection(z.name);
    if (z.kind == IniLine::Kind::Entry) t.appendEntry(z.name, z.value);
    if (stop == end) break;
    p = stop + 1;
    if (*stop == '\r' && p != end && *p == '\n') ++p;
  }
}

}  // namespace orlenta::ini
