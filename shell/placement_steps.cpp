/*
 * Arranges the hosted elements by reading and writing their properties by name, each placement in
 * a step of its own. platziereFesteElemente handles what lies outside the grid, platziereRaster
 * the grid itself. The grid is not computed from a table: each part reads back the position of
 * elements placed before it. So the order is fixed: headings, then the columns below them, then
 * the row labels, the lines and last the doubled lines.
 */
#include "shell/placement_steps.h"

#include <string_view>

#include "layout/design_layout.h"
#include "support/resolution.h"

namespace orlenta::startup {

namespace {

constexpr int16_t kMinSchrift = 8;
constexpr int16_t kMinSchriftTitel = 10;
// The first lines are doubled this far above and left of the grid, in twips, never scaled.
constexpr float kDoppelLinie = 30;

// A null pointer fails in element() with kObjectNotSet before the property is read, and a value
// that is no number fails in toSingle.
float wert(Dispatch* e, std::string_view name) {
  return toSingle(element(e).get(name));
}

void setze(Dispatch* e, std::string_view name, float value) {
  element(e).put(name, value);
}

// The Top of the row below an element.
float unter(Dispatch* e, int16_t ZeilenAbstand) {
  return wert(e, "Top") + wert(e, "Height") + static_cast<float>(ZeilenAbstand);
}

// The half is taken in float, so an odd gap keeps its fraction: 15 gives 7.5, where integer
// division would give 7.
int16_t halbePixel(Context& ctx, int16_t abstand) {
  return KorrekturTwipPix(ctx, static_cast<float>(abstand) / 2, kTrue, kBasisTwips, kBasisTwips);
}

// Heading 1 has to be placed first, because the others take their width and top from it. With Left
// 100, Width 200 and a gap of 20, heading 2 is asked for at 320 and heading 3 at 540.
void platziereKoepfe(Instance& in, Procedure& p, int16_t SpaltenAbstand) {
  HostedElements& el = in.el;
  p.step([&] { pos(in.ctx, element(el.Kopf(1)), 0, 0, 0, 0, kTrue, kMinSchrift); });
  // The columns are equally spaced from the first heading.
  p.loop(
      2, [] { return kLetzteStufe; }, 1,
      [&](int16_t i) {
        p.step([&] {
          // Left comes from the heading just before this one, so the loop must run upwards. A
          // heading that ends up elsewhere shifts those after it.
          pos(in.ctx, element(el.Kopf(i)), wert(el.Kopf(1), "Height"),
              wert(el.Kopf(i16::sub(i, 1)), "Left") + wert(el.Kopf(1), "Width") +
                  static_cast<float>(SpaltenAbstand),
              wert(el.Kopf(1), "Top"), wert(el.Kopf(1), "Width"), kTrue, kMinSchrift);
        });
      });
}

// One column: the row label of that row, the four keys and the password field. The keys keep
// their design height, scaled; the password field takes the height of the keys.
void platziereSpalte(Instance& in, Procedure& p, int16_t i, int16_t ZeilenAbstand) {
  HostedElements& el = in.el;
  Context& ctx = in.ctx;
  p.step([&] { pos(ctx, element(el.Beschriftung(i)), 0, 0, 0, 0, kTrue, kMinSchrift); });
  p.step([&] {
    pos(ctx, element(el.Tastatur(i)), 0, wert(el.Kopf(i), "Left"),
        wert(el.Kopf(i), "Top") + wert(el.Kopf(1), "Height") + static_cast<float>(ZeilenAbstand),
        wert(el.Kopf(1), "Width"), kFalse, kMinSchrift);
  });
  // Puts a key directly below the one given as darueber, with the column's left edge and width. It
  // reads that key's Top and Height as they now stand, so the calls below must go from top to
  // bottom.
  auto schalterUnter = [&](RuntimeKey* schalter, RuntimeKey* darueber) {
    p.step([&] {
      pos(ctx, element(schalter), 0, wert(el.Tastatur(i), "Left"), unter(darueber, ZeilenAbstand),
          wert(el.Tastatur(i), "Width"), kFalse, kMinSchrift);
    });
  };
  schalterUnter(el.SchlüsselSchalter1(i), el.Tastatur(i));
  schalterUnter(el.SchlüsselSchalter2(i), el.SchlüsselSchalter1(i));
  schalterUnter(el.SchlüsselSchalter3(i), el.SchlüsselSchalter2(i));
  // The height is read from the key in column 1, not from this column's own, so the password
  // fields are all asked for one common height.
  p.step([&] {
    pos(ctx, element(el.PasswortAusgabe(i)), wert(el.Tastatur(1), "Height"),
        wert(el.Tastatur(i), "Left"), unter(el.SchlüsselSchalter3(i), ZeilenAbstand),
        wert(el.Tastatur(i), "Width"), kTrue, kMinSchrift);
  });
}

// Only Top is changed; the labels keep the left edge and size they got in platziereSpalte. Label k
// takes the Top of the element in row k of column 1, so that column must be complete.
void richteBeschriftungenAus(Instance& in, Procedure& p) {
  HostedElements& el = in.el;
  Dispatch* zeilen[] = {el.Tastatur(1), el.SchlüsselSchalter1(1), el.SchlüsselSchalter2(1),
                        el.SchlüsselSchalter3(1), el.PasswortAusgabe(1)};
  // k counts from 1 like the element arrays, while zeilen counts from 0, hence k - 1.
  for (int16_t k = 1; k <= 5; ++k)
    p.step([&] { setze(el.Beschriftung(k), "Top", wert(zeilen[k - 1], "Top")); });
}

// Line i lies half a row gap above row i and half a column gap left of column i.
void zieheLinien(Instance& in, Procedure& p, int16_t i, int16_t ZeilenAbstand,
                 int16_t SpaltenAbstand) {
  HostedElements& el = in.el;
  Dispatch* ho = el.HoLinie(i);
  Dispatch* ve = el.VeLinie(i);
  p.step([&] { setze(ho, "X1", wert(el.Beschriftung(1), "Left")); });
  p.step([&] { setze(ho, "X2", wert(el.Tastatur(5), "Left") + wert(el.Tastatur(5), "Width")); });
  // Terms are taken from left to right, so a failing property stops the correction too.
  p.step([&] {
    const float zeile = wert(el.Tastatur(1), "Height") + static_cast<float>(ZeilenAbstand);
    const float oben = zeile * static_cast<float>(i16::sub(i, 1)) + wert(el.Tastatur(1), "Top");
    setze(ho, "Y1", oben - static_cast<float>(halbePixel(in.ctx, ZeilenAbstand)));
  });
  // Copying Y1 as the element now holds it keeps the line level, whatever became of the step
  // before.
  p.step([&] { setze(ho, "Y2", wert(ho, "Y1")); });
  p.step([&] {
    const float links = wert(el.Tastatur(i), "Left");
    setze(ve, "X1", links - static_cast<float>(halbePixel(in.ctx, SpaltenAbstand)));
  });
  p.step([&] { setze(ve, "X2", wert(ve, "X1")); });
  p.step([&] { setze(ve, "Y1", wert(el.Kopf(1), "Top")); });
  // Vertical lines run from the top of the headings to the lower edge of the password field, both
  // read from column 1.
  p.step([&] {
    setze(ve, "Y2", wert(el.PasswortAusgabe(1), "Top") + wert(el.PasswortAusgabe(1), "Height"));
  });
}

// There is no line below the last row or right of the last column; the first ones are doubled.
void doppleErsteLinien(Instance& in, Procedure& p) {
  HostedElements& el = in.el;
  p.step([&] { setze(el.HoLinie(0), "X1", wert(el.HoLinie(1), "X1")); });
  p.step([&] { setze(el.HoLinie(0), "X2", wert(el.HoLinie(1), "X2")); });
  p.step([&] { setze(el.HoLinie(0), "Y1", wert(el.HoLinie(1), "Y1") - kDoppelLinie); });
  p.step([&] { setze(el.HoLinie(0), "Y2", wert(el.HoLinie(1), "Y1") - kDoppelLinie); });
  p.step([&] { setze(el.VeLinie(0), "X1", wert(el.VeLinie(1), "X1") - kDoppelLinie); });
  p.step([&] { setze(el.VeLinie(0), "X2", wert(el.VeLinie(1), "X1") - kDoppelLinie); });
  p.step([&] { setze(el.VeLinie(0), "Y1", wert(el.VeLinie(1), "Y1")); });
  p.step([&] { setze(el.VeLinie(0), "Y2", wert(el.VeLinie(1), "Y2")); });
}

}  // namespace

// The order is height, left, top, width, all as float, so swapped arguments compile without a
// complaint.
void pos(Context& ctx, Dispatch& objekt, float hoehe, float links, float oben, float breite,
         int16_t schrift, int16_t minSchrift) {
  PosObjekt(ctx, objekt, hoehe, links, oben, breite, schrift, minSchrift, kBasisAufloesung,
            kBasisTwips, kBasisTwips, 0);
}

// Vertical measures are multiplied by FaktorY and horizontal ones by FaktorX. The footer starts at
// 13740 and is 1620 high, so it ends at 15360 in design units; with a FaktorY of 0.5 that is 6870
// + 810 = 7680.
void platziereFesteElemente(Instance& in, Procedure& p) {
  HostedElements& el = in.el;
  Context& ctx = in.ctx;
  const ResolutionValues& r = ctx.resolution;
  p.step([&] {
    pos(ctx, element(el.Fußzeile), 1620 * r.FaktorY, 0, 13740 * r.FaktorY,
        design::kDesignWidth * r.FaktorX, kFalse, kMinSchrift);
  });
  p.step([&] {
    pos(ctx, element(el.Header), 1560 * r.FaktorY, 0, 0, design::kDesignWidth * r.FaktorX, kFalse,
        kMinSchrift);
  });
  p.step([&] { pos(ctx, element(el.Überschrift), 0, 0, 0, 0, kTrue, kMinSchriftTitel); });
  p.step([&] { pos(ctx, element(el.BeschImage), 0, 0, 0, 0, kFalse, kMinSchrift); });
  p.step([&] { pos(ctx, element(el.EingabeZeile), 0, 0, 0, 0, kFalse, kMinSchrift); });
  p.step([&] {
    InputLine& zeile = element(el.EingabeZeile);
    // toByte rounds to a whole size before scaling, so 9.75 counts as 10 and a factor of 1.5 makes
    // it 15. The step scales the size found at that moment, so running it twice scales twice.
    const uint8_t groesse = toByte(zeile.textSize());
    zeile.setTextSize(static_cast<float>(groesse) * r.FaktorY);
  });
}

void platziereRaster(Instance& in, Procedure& p, int16_t ZeilenAbstand, int16_t SpaltenAbstand) {
  platziereKoepfe(in, p, SpaltenAbstand);
  p.loop(
      kErsteStufe, [] { return kLetzteStufe; }, 1,
      [&](int16_t i) { platziereSpalte(in, p, i, ZeilenAbstand); });
  richteBeschriftungenAus(in, p);
  p.loop(
      1, [] { return int16_t{5}; }, 1,
      [&](int16_t i) { zieheLinien(in, p, i, ZeilenAbstand, SpaltenAbstand); });
  doppleErsteLinien(in, p);
}

}  // namespace orlenta::startup
