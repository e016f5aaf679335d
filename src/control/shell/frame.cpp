#include <limits>

#include "base/single.h"
#include "control/layout/design_layout.h"
#include "control/shell/screen.h"
#include "control/support/procedure.h"

namespace orlenta {

namespace {

constexpr int32_t kHighlight = 0xFFFFFF;
constexpr int32_t kShadow = 0x808080;
// One and two pixels at the design resolution.

int32_t plusLong(int32_t a, int16_t b) {
  const long long sum = static_cast<long long>(a) + b;
  if (sum < std::numeric_limits<int32_t>::min() || sum > std::numeric_limits<int32_t>::max())
    throw failure(err::kOverflow);
  return static_cast<int32_t>(sum);
}

// Currency counts ten-thousandths in 64 bits; a sum beyond them is an overflow.
Variant::Currency plusCurrency(Variant::Currency a, int16_t b) {
  int64_t sum = 0;
  if (__builtin_add_overflow(a.scaled, int64_t{b} * 10000, &sum)) throw failure(err::kOverflow);
  return {sum};
}

// A coordinate moved by `d` twips, the sum formed in the coordinate's own type (an Integer
// overflows at 16 bits, a Long at 32) and then taken as a single float. Types without
// arithmetic of their own (texts, Double) add as Double, Null fails as Invalid use of Null.
float shiftedBy(const Variant& v, int16_t d) {
  if (v.isEmpty()) return d;
  if (auto* i = v.get<int16_t>()) return i16::add(*i, d);
  if (auto* by = v.get<uint8_t>()) return i16::add(*by, d);
  if (auto* b = v.get<Variant::Boolean>()) return i16::add(b->value, d);
  if (auto* l = v.get<int32_t>()) return static_cast<float>(plusLong(*l, d));
  if (auto* f = v.get<float>()) return toSingle(Variant(*f + static_cast<float>(d)));
  if (auto* c = v.get<Variant::Currency>()) return toSingle(Variant(plusCurrency(*c, d)));
  if (auto* dt = v.get<Variant::Date>()) return toSingle(Variant(Variant::Date{dt->serial + d}));
  return toSingle(Variant(toDouble(v) + d));
}

}  // namespace

void Rahmen(Instance& in, Variant& x1, Variant& y1, Variant& x2, int16_t& y2) {
  Procedure p(in.ctx, __func__);
  auto surface = [&]() -> Surface& { return element(in.surface); };
  const float bottom = y2;

  // The upper light band and the lower dark band, each two pixel rows across the full width.
  p.step([&] {
    surface().drawRectangle(toSingle(x1), toSingle(y1), toSingle(x2),
                            shiftedBy(y1, design::kTwipsPerPixel), kHighlight);
  });
  p.step([&] {
    surface().drawRectangle(toSingle(x1), i16::sub(y2, design::kTwipsPerPixel), toSingle(x2),
                            bottom, kShadow);
  });
  // Two light columns on the left; the dark pair on the right stays inside x2.
  p.step([&] { surface().drawLine(toSingle(x1), toSingle(y1), toSingle(x1), bottom, kHighlight); });
  p.step([&] {
    const float x = shiftedBy(x1, design::kTwipsPerPixel);
    surface().drawLine(x, toSingle(y1), x, i16::sub(y2, design::kTwipsPerPixel), kHighlight);
  });
  p.step([&] {
    const float x = shiftedBy(x2, static_cast<int16_t>(-design::kTwipsPerPixel));
    surface().drawLine(x, shiftedBy(y1, design::kTwipsPerPixel), x, bottom, kShadow);
  });
  p.step([&] {
    const float x = shiftedBy(x2, static_cast<int16_t>(-(2 * design::kTwipsPerPixel)));
    surface().drawLine(x, shiftedBy(y1, (2 * design::kTwipsPerPixel)), x, bottom, kShadow);
  });
}

// Whatever size the container asks for, the surface keeps the design size scaled.
void UserControl_Resize(Instance& in) {
  Procedure p(in.ctx, __func__);
  const ResolutionValues& r = in.ctx.resolution;
  p.step([&] { element(in.surface).setHeight(f32::mul(design::kDesignHeight, r.FaktorY)); });
  p.step([&] { element(in.surface).setWidth(f32::mul(design::kDesignWidth, r.FaktorX)); });
}

}  // namespace orlenta
