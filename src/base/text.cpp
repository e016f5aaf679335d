/*
 * Trims, compares and upper-cases text, and finds the known name closest to a mistyped one.
 * nearestName first measures edit distances to the known names and tries prefixes only when none
 * is close enough.
 */
#include "base/text.h"

#include <algorithm>
#include <vector>

namespace orlenta {

std::string_view trimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  // Text that is empty or all blanks ends here, so both positions used below are valid.
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::string upperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = upperCase(c);
  return out;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (upperCase(a[i]) != upperCase(b[i])) return false;
  return true;
}

std::string_view withoutByteOrderMark(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  return text;
}

namespace {

// Edits from one name to the other (insert, delete, replace, swap of neighbours), letters
// compared without regard to case.
size_t editDistance(std::string_view a, std::string_view b) {
  const std::string x = upperCase(a), y = upperCase(b);
  // d[i][j] is the distance between the first i letters of x and the first j of y; row and column
  // 0 are pure deletions and insertions.
  std::vector<std::vector<size_t>> d(x.size() + 1, std::vector<size_t>(y.size() + 1));
  for (size_t i = 0; i <= x.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= y.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= x.size(); ++i)
    for (size_t j = 1; j <= y.size(); ++j) {
      const size_t cost = x[i - 1] == y[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // Two swapped neighbours count as one edit: "Nmae" to "Name" costs 1, where replacing both
      // letters would cost 2.
      if (i > 1 && j > 1 && x[i - 1] == y[j - 2] && x[i - 2] == y[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[x.size()][y.size()];
}

}  // namespace

std::string nearestName(std::string_view name, std::span<const std::string> known) {
  const size_t allowed = name.size() >= 8 ? 2 : 1;
  std::string best;
  // One above the limit, so the strict comparison below accepts only names within it, and the
  // earliest of equally near ones wins.
  size_t bestDistance = allowed + 1;
  for (const std::string& k : known) {
    const size_t d = editDistance(name, k);
    if (d < bestDistance) best = k, bestDistance = d;
  }
  if (!best.empty() || name.size() < 3) return best;
  // A name cut short ("Int" for Integer), when it is the start of one known name only.
  for (const std::string& k : known) {
    if (k.size() <= name.size() || !equalsIgnoringCase(k.substr(0, name.size()), name)) continue;
    // A second match makes the short form ambiguous, so no name is suggested.
    if (!best.empty()) return "";
    best = k;
  }
  return best;
}

}  // namespace orlenta
