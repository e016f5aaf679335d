/*
 * Turns codes and lengths of the panel into values a host can draw with, keeping no state; input
 * it cannot use gives nullopt, plain left alignment or 0.
 */
#include "model/appearance.h"

#include <charconv>
#include <cmath>

namespace orlenta::runtime {

std::optional<Font> fontClass(std::string_view name) {
  if (name.size() < 4 || name.substr(0, 3) != "LSU") return std::nullopt;
  int points = 0;
  const char* end = name.data() + name.size();
  const auto [ptr, ec] = std::from_chars(name.data() + 3, end, points);
  // "LSU12" gives 12 points; "LSU12x" leaves characters unread and gives nullopt.
  if (ec != std::errc() || ptr != end || points <= 0) return std::nullopt;
  return Font{"Lucida Sans Unicode", static_cast<float>(points), true};
}

Alignment alignment(int code) {
  if (code < 0 || code > 5) code = 0;
  constexpr HorizontalAlign kAlign[] = {HorizontalAlign::Left, HorizontalAlign::Right,
                                        HorizontalAlign::Centre};
  // Code 5 gives 5 % 3 = 2, centred, and right-to-left.
  return {kAlign[code % 3], code >= 3};
}

int pixels(float twips, float twipsPerPixel) {
  // The negated test also catches a NaN scale.
  if (!(twipsPerPixel > 0) || !std::isfinite(twips)) return 0;
  return static_cast<int>(std::lround(twips / twipsPerPixel));
}

}  // namespace orlenta::runtime
