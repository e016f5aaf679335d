#include "control/shell/placement_steps.h"

#include <string_view>

#include "control/layout/design_layout.h"
#include "control/support/resolution.h"

namespace orlenta::startup {

namespace {

constexpr int16_t kMinFontSize = 8;
constexpr int16_t kMinTitleFontSize = 10;
// The first lines are doubled this far above and left of the grid, in twips, never scaled.
constexpr float kDoubleLineGap = 30;

float property(Dispatch* e, std::string_view name) {
  return toSingle(element(e).get(name));
}

void setProperty(Dispatch* e, std::string_view name, float value) {
  element(e).put(name, value);
}

// The Top of the row below an element.
float below(Dispatch* e, int16_t ZeilenAbstand) {
  // With Top 3000, Height 600 and a gap of 90 the next row starts at 3690.
  return property(e, "Top") + property(e, "Height") + static_cast<float>(ZeilenAbstand);
}

// Half a gap, brought onto whole pixels like the gap itself: 90 twips give 45, three pixels of 15.
// The division is done in floating point, so an odd gap keeps its half until the correction.
int16_t halfGap(Context& ctx, int16_t gap) {
  return KorrekturTwipPix(ctx, static_cast<float>(gap) / 2, kTrue, kTwipsPerPixel, kTwipsPerPixel);
}

void placeHeadings(Instance& in, Procedure& p, int16_t SpaltenAbstand) {
  HostedElements& el = in.el;
  p.step([&] { pos(in.ctx, element(el.Kopf(1)), 0, 0, 0, 0, kTrue, kMinFontSize); });
  // The columns are equally spaced from the first heading.
  p.loop(
      2, [] { return kLastLevel; }, 1,
      [&](int16_t i) {
        // Reads the Left of the heading before it, so the headings must be placed in ascending
        // order. With Left 1000 and Width 2000 for the first and a gap of 120, the second starts
        // at 3120 and the third at 5240.
        p.step([&] {
          pos(in.ctx, element(el.Kopf(i)), property(el.Kopf(1), "Height"),
              property(el.Kopf(i16::sub(i, 1)), "Left") + property(el.Kopf(1), "Width") +
                  static_cast<float>(SpaltenAbstand),
              property(el.Kopf(1), "Top"), property(el.Kopf(1), "Width"), kTrue, kMinFontSize);
        });
      });
}

// One column: the row label of that row, the four keys and the password field. The keys keep
// their design height, scaled; the password field takes the height of the keys.
void placeColumn(Instance& in, Procedure& p, int16_t i, int16_t ZeilenAbstand) {
  HostedElements& el = in.el;
  Context& ctx = in.ctx;
  p.step([&] { pos(ctx, element(el.Beschriftung(i)), 0, 0, 0, 0, kTrue, kMinFontSize); });
  p.step([&] {
    pos(ctx, element(el.Tastatur(i)), 0, property(el.Kopf(i), "Left"),
        property(el.Kopf(i), "Top") + property(el.Kopf(1), "Height") +
            static_cast<float>(ZeilenAbstand),
        property(el.Kopf(1), "Width"), kFalse, kMinFontSize);
  });
  auto placeKeyBelow = [&](RuntimeKey* key, RuntimeKey* above) {
    p.step([&] {
      pos(ctx, element(key), 0, property(el.Tastatur(i), "Left"), below(above, ZeilenAbstand),
          property(el.Tastatur(i), "Width"), kFalse, kMinFontSize);
    });
  };
  placeKeyBelow(el.SchlüsselSchalter1(i), el.Tastatur(i));
  placeKeyBelow(el.SchlüsselSchalter2(i), el.SchlüsselSchalter1(i));
  placeKeyBelow(el.SchlüsselSchalter3(i), el.SchlüsselSchalter2(i));
  p.step([&] {
    pos(ctx, element(el.PasswortAusgabe(i)), property(el.Tastatur(1), "Height"),
        property(el.Tastatur(i), "Left"), below(el.SchlüsselSchalter3(i), ZeilenAbstand),
        property(el.Tastatur(i), "Width"), kTrue, kMinFontSize);
  });
}

// Runs after the columns are placed, because it copies the Top of each row's element in column 1.
// The array lists the rows from top to bottom; label k belongs to entry k - 1.
void alignRowLabels(Instance& in, Procedure& p) {
  HostedElements& el = in.el;
  Dispatch* rows[] = {el.Tastatur(1), el.SchlüsselSchalter1(1), el.SchlüsselSchalter2(1),
                      el.SchlüsselSchalter3(1), el.PasswortAusgabe(1)};
  for (int16_t k = 1; k <= 5; ++k)
    p.step([&] { setProperty(el.Beschriftung(k), "Top", property(rows[k - 1], "Top")); });
}

// Line i lies half a row gap above row i and half a column gap left of column i.
void drawLines(Instance& in, Procedure& p, int16_t i, int16_t ZeilenAbstand,
               int16_t SpaltenAbstand) {
  HostedElements& el = in.el;
  Dispatch* ho = el.HoLinie(i);
  Dispatch* ve = el.VeLinie(i);
  p.step([&] { setProperty(ho, "X1", property(el.Beschriftung(1), "Left")); });
  p.step([&] {
    setProperty(ho, "X2", property(el.Tastatur(5), "Left") + property(el.Tastatur(5), "Width"));
  });
  // Terms are taken from left to right, so a failing property stops the correction too.
  p.step([&] {
    const float rowStep = property(el.Tastatur(1), "Height") + static_cast<float>(ZeilenAbstand);
    const float top =
        rowStep * static_cast<float>(i16::sub(i, 1)) + property(el.Tastatur(1), "Top");
    setProperty(ho, "Y1", top - static_cast<float>(halfGap(in.ctx, ZeilenAbstand)));
  });
  // Read back from Y1, so the line stays level even when the step before failed.
  p.step([&] { setProperty(ho, "Y2", property(ho, "Y1")); });
  p.step([&] {
    const float left = property(el.Tastatur(i), "Left");
    setProperty(ve, "X1", left - static_cast<float>(halfGap(in.ctx, SpaltenAbstand)));
  });
  p.step([&] { setProperty(ve, "X2", property(ve, "X1")); });
  p.step([&] { setProperty(ve, "Y1", property(el.Kopf(1), "Top")); });
  p.step([&] {
    setProperty(ve, "Y2",
                property(el.PasswortAusgabe(1), "Top") + property(el.PasswortAusgabe(1), "Height"));
  });
}

// There is no line below the last row or right of the last column; the first ones are doubled.
void doubleFirstLines(Instance& in, Procedure& p) {
  HostedElements& el = in.el;
  p.step([&] { setProperty(el.HoLinie(0), "X1", property(el.HoLinie(1), "X1")); });
  p.step([&] { setProperty(el.HoLinie(0), "X2", property(el.HoLinie(1), "X2")); });
  p.step([&] { setProperty(el.HoLinie(0), "Y1", property(el.HoLinie(1), "Y1") - kDoubleLineGap); });
  p.step([&] { setProperty(el.HoLinie(0), "Y2", property(el.HoLinie(1), "Y1") - kDoubleLineGap); });
  p.step([&] { setProperty(el.VeLinie(0), "X1", property(el.VeLinie(1), "X1") - kDoubleLineGap); });
  p.step([&] { setProperty(el.VeLinie(0), "X2", property(el.VeLinie(1), "X1") - kDoubleLineGap); });
  p.step([&] { setProperty(el.VeLinie(0), "Y1", property(el.VeLinie(1), "Y1")); });
  p.step([&] { setProperty(el.VeLinie(0), "Y2", property(el.VeLinie(1), "Y2")); });
}

}  // namespace

void pos(Context& ctx, Dispatch& object, float height, float left, float top, float width,
         int16_t scaleFont, int16_t minFontSize) {
  PosObjekt(ctx, object, height, left, top, width, scaleFont, minFontSize, kDesignResolution,
            kTwipsPerPixel, kTwipsPerPixel, 0);
}

void placeFixedElements(Instance& in, Procedure& p) {
  HostedElements& el = in.el;
  Context& ctx = in.ctx;
  const ResolutionValues& r = ctx.resolution;
  // Footer top and height add up to the full design height, 13740 + 1620 = 15360. Both take the
  // same factor, so the footer still ends at the bottom edge: at 0.75 it is 10305 + 1215 = 11520.
  p.step([&] {
    pos(ctx, element(el.Fußzeile), 1620 * r.FaktorY, 0, 13740 * r.FaktorY,
        design::kDesignWidth * r.FaktorX, kFalse, kMinFontSize);
  });
  p.step([&] {
    pos(ctx, element(el.Header), 1560 * r.FaktorY, 0, 0, design::kDesignWidth * r.FaktorX, kFalse,
        kMinFontSize);
  });
  p.step([&] { pos(ctx, element(el.Überschrift), 0, 0, 0, 0, kTrue, kMinTitleFontSize); });
  p.step([&] { pos(ctx, element(el.BeschImage), 0, 0, 0, 0, kFalse, kMinFontSize); });
  p.step([&] { pos(ctx, element(el.EingabeZeile), 0, 0, 0, 0, kFalse, kMinFontSize); });
  p.step([&] {
    // Starts from the size the element holds at this moment, taken as a whole number before
    // scaling: 24 at a FaktorY of 0.75 becomes 18.
    InputLine& rowStep = element(el.EingabeZeile);
    const uint8_t size = toByte(rowStep.textSize());
    rowStep.setTextSize(static_cast<float>(size) * r.FaktorY);
  });
}

void placeGrid(Instance& in, Procedure& p, int16_t ZeilenAbstand, int16_t SpaltenAbstand) {
  placeHeadings(in, p, SpaltenAbstand);
  p.loop(
      kFirstLevel, [] { return kLastLevel; }, 1,
      [&](int16_t i) { placeColumn(in, p, i, ZeilenAbstand); });
  alignRowLabels(in, p);
  p.loop(
      1, [] { return int16_t{5}; }, 1,
      [&](int16_t i) { drawLines(in, p, i, ZeilenAbstand, SpaltenAbstand); });
  doubleFirstLines(in, p);
}

}  // namespace orlenta::startup
