/*
 * Drives the resolution routines against an in-memory platform and checks the values left in the
 * context, the element properties and the reports sent. PosObjekt reads its factors and twips from
 * the context, so its tests run HoleAufloesung first; the KorrekturTwipPix tests write the twips
 * themselves. Within a test the context persists from call to call, and several tests use this to
 * show that a failed step keeps the earlier value. Faults are armed before the call that is to
 * meet them and hit one operation, after which the same operation works again.
 */
#include "control/support/resolution.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/variable_names.h"
#include "hosts/memory/memory_platform.h"

namespace orlenta {
namespace {

// Its table height is 1024, so the vertical factors below are fractions of 1024: a width of 1024
// gives 768 / 1024 = 0.75.
constexpr int16_t kDesign = 1280;

class ResolutionTest : public ::testing::Test {
 protected:
  // HoleAufloesung as start-up calls it, with the configured width.
  void aufloesung(Variant width) {
    mp.set(vars::kAufloesung, std::move(width));
    HoleAufloesung(ctx, kDesign);
  }

  // PosObjekt with the design constants start-up passes.
  void pos(Dispatch& objekt, float h, float l, float t, float w, int16_t font = kFalse,
           int16_t min = 8, int16_t ohneSpiegelung = 0) {
    // With a screen of 15 twips per pixel the pixel step is 15 × 15 / 15 = 15, so scaled values
    // land on multiples of 15.
    PosObjekt(ctx, objekt, h, l, t, w, font, min, kDesign, 15, 15, ohneSpiegelung);
  }

  float prop(memory::MemoryElement& e, const char* name) { return toSingle(e.property(name)); }
  float fontSize(memory::MemoryElement& e) { return toSingle(e.font()->properties["Size"]); }

  std::vector<std::string> reportTexts() { return mp.reportTexts(); }

  // The order of these members matters: ctx and site are built from mp, and the two references are
  // taken from site, so each must be declared after what it uses.
  memory::MemoryPlatform mp;
  Context ctx{mp.platform()};
  std::unique_ptr<memory::MemorySite> site = mp.createSite();
  memory::MemoryElement& kopf = site->element("Kopf", 1);
  memory::MemoryElement& heading = site->element("Überschrift");
};

// The expected text holds while ErrFeldU, ErrFeldB and ErrFeldF have their initial values; the
// routines tested here leave them alone.
std::string reportFor(const std::string& procedure) {
  return "###U:### ###B:false### ###F:0###" + procedure;
}

// ---- HoleAufloesung ----

struct ResolutionRow {
  // A Variant, so that a row can give the width as an integer, a fraction or a text and take the
  // conversion along the real path.
  Variant configured;
  int16_t aufloesung;
  // Compared exactly: the routine divides in double precision and narrows once, so 1024 / 1280
  // gives the float nearest 0.8, which is 0.8f.
  float faktorX, faktorY;
};

TEST_F(ResolutionTest, TheConfiguredWidthChoosesResolutionAndFactors) {
  const ResolutionRow rows[] = {
      {int16_t{1024}, 1024, 0.8f, 0.75f}, {int16_t{800}, 800, 0.625f, 0.5859375f},
      {int16_t{1280}, 1280, 1, 1},        {int16_t{1281}, 1280, 1, 1},  // above the design
      {int16_t{1600}, 1280, 1, 1},        {int16_t{799}, 1280, 1, 1},   // below 800
      {int16_t{640}, 1280, 1, 1},         {"1024", 1024, 0.8f, 0.75f},  // text converts
      {800.5, 800, 0.625f, 0.5859375f},                                 // halves round to even
  };
  for (const ResolutionRow& row : rows) {
    // A fresh context for each row: HoleAufloesung keeps old values when a step fails, so a shared
    // one could let a row pass on what the row before left.
    memory::MemoryPlatform fresh;
    Context c(fresh.platform());
    fresh.set(vars::kAufloesung, row.configured);
    HoleAufloesung(c, kDesign);
    SCOPED_TRACE(row.aufloesung);
    EXPECT_EQ(c.resolution.Aufloesung, row.aufloesung);
    EXPECT_EQ(c.resolution.AufloesungText, std::to_string(row.aufloesung));
    EXPECT_EQ(c.resolution.FaktorX, row.faktorX);
    EXPECT_EQ(c.resolution.FaktorY, row.faktorY);
    EXPECT_EQ(c.resolution.TwipsProPixelX, 15);
    EXPECT_EQ(c.resolution.TwipsProPixelY, 15);
    EXPECT_TRUE(fresh.reports().empty());
  }
}

// The failed read leaves Aufloesung at its initial 0; that is below 800, so the range check puts
// the design width in. The 1024 set here is never read.
TEST_F(ResolutionTest, AnUnreadableWidthAtTheFirstStartUpGivesTheDesign) {
  mp.faults.failNext("GetValue", vars::kAufloesung);
  aufloesung(int16_t{1024});
  EXPECT_EQ(ctx.resolution.Aufloesung, 1280);
  EXPECT_EQ(ctx.resolution.AufloesungText, "1280");
  EXPECT_EQ(ctx.resolution.FaktorX, 1);
  EXPECT_EQ(ctx.resolution.FaktorY, 1);
  EXPECT_EQ(reportTexts(), std::vector<std::string>{reportFor("HoleAufloesung")});
}

// The assignment comes after the read and the conversion, so a failure in either leaves 1024
// standing. As 1024 lies within 800 to 1280, the range check does not replace it.
TEST_F(ResolutionTest, AnUnreadableOrUnconvertibleWidthLaterKeepsThePreviousOne) {
  aufloesung(int16_t{1024});
  mp.faults.failNext("GetValue", vars::kAufloesung);
  aufloesung(int16_t{800});
  EXPECT_EQ(ctx.resolution.Aufloesung, 1024);
  aufloesung("wide");
  EXPECT_EQ(ctx.resolution.Aufloesung, 1024);
  // The sum is the double 32768, one above the 16-bit maximum, so the conversion overflows before
  // the range check could see the width.
  aufloesung(int16_t{32767} + 1.0);
  EXPECT_EQ(ctx.resolution.Aufloesung, 1024);
  EXPECT_EQ(ctx.resolution.FaktorY, 0.75f);
  ASSERT_EQ(mp.reports().size(), 3u);
  EXPECT_EQ(mp.reports()[1].number, err::kTypeMismatch);
  EXPECT_EQ(mp.reports()[2].number, err::kOverflow);
}

// 1152 is not in the height table: an earlier start-up's FaktorY stands; at the first one there
// is none, and the design height is taken (never a factor of 0) and reported once.
TEST_F(ResolutionTest, AWidthOutsideTheHeightTableKeepsFaktorYOrTakesTheDesignHeight) {
  aufloesung(int16_t{1152});
  EXPECT_EQ(ctx.resolution.Aufloesung, 1152);
  EXPECT_EQ(ctx.resolution.FaktorX, 0.9f);
  EXPECT_EQ(ctx.resolution.FaktorY, 1.0f);  // first start-up in the process
  ASSERT_EQ(mp.reports().size(), 1u);
  EXPECT_EQ(mp.reports()[0].number, err::kInvalidCall);
  EXPECT_EQ(mp.reports()[0].description,
            "Resolution 1152 has no screen height of its own: the design height is used");
  EXPECT_EQ(mp.reports()[0].text, reportFor("HoleAufloesung"));

  // 1024 replaces the substituted factor of 1 with 0.75. The second 1152 then finds a FaktorY
  // other than 0, so it neither changes the factor nor reports, and the count stays at 1.
  aufloesung(int16_t{1024});
  aufloesung(int16_t{1152});
  EXPECT_EQ(ctx.resolution.AufloesungText, "1152");
  EXPECT_EQ(ctx.resolution.FaktorX, 0.9f);
  EXPECT_EQ(ctx.resolution.FaktorY, 0.75f);  // from the earlier start-up
  EXPECT_EQ(mp.reports().size(), 1u);
}

// The design height for 1152 is 0, so the vertical division is refused. The fallback to 1 does not
// apply, because it belongs to a configured width without a height and 1024 has one.
TEST_F(ResolutionTest, ADesignWidthOutsideTheTableFailsOnlyFaktorY) {
  mp.set(vars::kAufloesung, int16_t{1024});
  // Called directly, since the fixture's helper passes kDesign.
  HoleAufloesung(ctx, 1152);
  EXPECT_EQ(ctx.resolution.Aufloesung, 1024);
  EXPECT_EQ(ctx.resolution.FaktorX, static_cast<float>(1024.0 / 1152.0));
  EXPECT_EQ(ctx.resolution.FaktorY, 0);
  ASSERT_EQ(mp.reports().size(), 1u);
  EXPECT_EQ(mp.reports()[0].number, err::kDivisionByZero);
  EXPECT_EQ(mp.reports()[0].text, reportFor("HoleAufloesung"));
}

TEST_F(ResolutionTest, TwipsPerPixelAreTakenFromTheScreenAndKeptWhenUnreadable) {
  mp.screen.twipsX = 12;
  mp.screen.twipsY = 20;
  aufloesung(int16_t{1280});
  EXPECT_EQ(ctx.resolution.TwipsProPixelX, 12);
  EXPECT_EQ(ctx.resolution.TwipsProPixelY, 20);

  mp.screen.twipsX = 15;
  mp.screen.twipsY = 15;
  // X and Y are read in separate steps: the failed one keeps 12 from the first call while the
  // other takes the new 15.
  mp.faults.failNext("TwipsPerPixelX");
  aufloesung(int16_t{1280});
  EXPECT_EQ(ctx.resolution.TwipsProPixelX, 12);
  EXPECT_EQ(ctx.resolution.TwipsProPixelY, 15);
  EXPECT_EQ(mp.reports().size(), 1u);
}

TEST_F(ResolutionTest, ArabischIsAnyNonZeroNumberAndKeptWhenUnreadable) {
  mp.set(vars::kArabisch, int16_t{1});
  aufloesung(int16_t{1280});
  EXPECT_EQ(ctx.resolution.Arabisch, kTrue);
  // The fault names the variable, so the width, read earlier in the same call through the same
  // GetValue, still arrives. The second call therefore keeps True although 0 is set, and the third
  // reads the 0.
  mp.faults.failNext("GetValue", vars::kArabisch);
  mp.set(vars::kArabisch, int16_t{0});
  aufloesung(int16_t{1280});
  EXPECT_EQ(ctx.resolution.Arabisch, kTrue);
  aufloesung(int16_t{1280});
  EXPECT_EQ(ctx.resolution.Arabisch, kFalse);
  EXPECT_EQ(reportTexts(), std::vector<std::string>{reportFor("HoleAufloesung")});
}

// ---- PosObjekt ----

TEST_F(ResolutionTest, AtTheDesignResolutionGeometryStaysAndFontsAreRounded) {
  // Width and design are equal, so a passed 0 leaves each position and extent untouched, while the
  // font size is still written back as a whole number.
  aufloesung(int16_t{1280});
  memory::MemoryElement& passwort = site->element("PasswortAusgabe", 1);
  pos(passwort, 0, 0, 0, 0, kTrue);
  pos(heading, 0, 0, 0, 0, kTrue, 10);
  EXPECT_EQ(prop(passwort, "Left"), 7110);
  EXPECT_EQ(prop(passwort, "Top"), 5910);
  EXPECT_EQ(prop(passwort, "Width"), 2250);
  EXPECT_EQ(prop(passwort, "Height"), 480);
  EXPECT_EQ(fontSize(passwort), 16);  // 15.75 rounded
  // The class takes the size after conversion to an integer, 26.25 to 26, and the minimum of 10
  // plays no part at the design resolution.
  EXPECT_EQ(toText(heading.property("FontClass")), "LSU26");
  EXPECT_EQ(fontSize(heading), 26.25f);  // a runtime text keeps its font, it gets a class
  EXPECT_TRUE(mp.reports().empty());
}

TEST_F(ResolutionTest, At1024ALabelIsScaledOntoWholePixels) {
  aufloesung(int16_t{1024});
  pos(kopf, 0, 0, 0, 0, kTrue);
  pos(heading, 0, 0, 0, 0, kTrue, 10);
  // 7110 × 0.8 / 15 = 379.2 → 379 px; 2445 × 0.75 / 15 = 122.25 → 122 px; 18 × 0.75 = 13.5
  EXPECT_EQ(prop(kopf, "Left"), 5685);
  EXPECT_EQ(prop(kopf, "Top"), 1830);
  // 2250 × 0.8 / 15 = 120 px and 480 × 0.75 / 15 = 24 px are whole already, so nothing is lost to
  // rounding down here.
  EXPECT_EQ(prop(kopf, "Width"), 1800);
  EXPECT_EQ(prop(kopf, "Height"), 360);
  EXPECT_EQ(fontSize(kopf), 13);
  EXPECT_EQ(toText(heading.property("FontClass")), "LSU19");  // 26.25 × 0.75 = 19.6875
}

TEST_F(ResolutionTest, GeometryFollowsTheScreensOwnTwipsPerPixel) {
  // At 15 twips the step that divides and the twips that multiply are the same number; 12
  // separates them, so exchanging the two would show.
  mp.screen.twipsX = 12;
  mp.screen.twipsY = 12;
  aufloesung(int16_t{1024});
  pos(kopf, 0, 0, 0, 0);
  // One design pixel is 12 × 12 / 15 = 9.6 twips:
  // Left ⌊7110 × 0.8 / 9.6⌋ = ⌊592.5⌋ = 592 → 7104; Top ⌊2445 × 0.75 / 9.6⌋ = 191 → 2292;
  // Width ⌊1800 / 9.6⌋ = ⌊187.5⌋ = 187 → 2244; Height ⌊360 / 9.6⌋ = ⌊37.5⌋ = 37 → 444.
  EXPECT_EQ(prop(kopf, "Left"), 7104);
  EXPECT_EQ(prop(kopf, "Top"), 2292);
  EXPECT_EQ(prop(kopf, "Width"), 2244);
  EXPECT_EQ(prop(kopf, "Height"), 444);
}

TEST_F(ResolutionTest, GivenValuesAreSetUnscaledAndUnrounded) {
  aufloesung(int16_t{1024});
  // A value other than 0 skips both scaling and rounding: 1215.5 stays although it is no multiple
  // of 15. 0 means "keep and scale", so a caller cannot place an element at 0 this way.
  pos(kopf, 1215.5f, 7, 0, 19200 * 0.8f);
  EXPECT_EQ(prop(kopf, "Height"), 1215.5f);
  EXPECT_EQ(prop(kopf, "Left"), 7);
  EXPECT_EQ(prop(kopf, "Top"), 1830);  // 0: the current value, scaled
  EXPECT_EQ(prop(kopf, "Width"), 15360);
  EXPECT_EQ(fontSize(kopf), 18);  // the font is scaled only when asked
}

struct FontRow {
  int16_t aufloesung;
  float size;
  int16_t minimum;
  float expected;
};

// Scaling rounds down first and the minimum applies afterwards, so 4.83 becomes 4 and then 8. The
// last row shows 8 standing below a minimum of 10, because the design resolution skips that
// branch.
TEST_F(ResolutionTest, ScaledFontsRoundDownAndStopAtTheMinimum) {
  const FontRow rows[] = {
      {800, 8.25f, 8, 8},     // ⌊0.5859375 × 8.25⌋ = ⌊4.83⌋ = 4, raised to 8
      {800, 18, 8, 10},       // ⌊10.55⌋
      {800, 18, 11, 11},      // 10 raised to 11
      {1024, 13.5f, 10, 10},  // ⌊10.125⌋ = 10, exactly the minimum
      {1024, 12, 10, 10},     // ⌊9⌋ raised
      {1280, 8.25f, 10, 8},   // no minimum at the design resolution
  };
  for (const FontRow& row : rows) {
    SCOPED_TRACE(row.aufloesung * 1000 + row.size);
    aufloesung(row.aufloesung);
    // The size is set anew for each row because PosObjekt writes its result back; otherwise the
    // next row would scale an already scaled font. The geometry does shrink from row to row, but
    // is not checked.
    kopf.font()->properties["Size"] = row.size;
    pos(kopf, 0, 0, 0, 0, kTrue, row.minimum);
    EXPECT_EQ(fontSize(kopf), row.expected);
  }
}

struct MirrorRow {
  const char* element;
  int index;
  int16_t alignment;
  int16_t ohneSpiegelung;
  int16_t expected;
};

// Alignments 0 to 2 gain 3, so 1 becomes 4. The result lies outside the tested range, which keeps
// a second placement from mirroring it again.
TEST_F(ResolutionTest, RightToLeftMirrorsOnlyTheAlignmentsOfRuntimeTexts) {
  const MirrorRow rows[] = {
      {"Überschrift", design::kNoIndex, 0, 0, 3},
      {"Überschrift", design::kNoIndex, 1, 0, 4},
      {"Beschriftung", 1, 2, 0, 5},
      {"Beschriftung", 1, 4, 0, 4},   // already mirrored
      {"Beschriftung", 2, 1, -1, 1},  // the caller forbids it
      {"Kopf", 1, 1, 0, 1},           // a label is never mirrored
  };
  // Set before HoleAufloesung, which copies it into the context; PosObjekt looks only at that
  // copy.
  mp.set(vars::kArabisch, Variant::boolean(true));
  aufloesung(int16_t{1280});
  for (const MirrorRow& row : rows) {
    SCOPED_TRACE(std::string(row.element) + std::to_string(row.alignment));
    memory::MemoryElement& e = site->element(row.element, row.index);
    e.put("Alignment", row.alignment);
    pos(e, 0, 0, 0, 0, kTrue, 8, row.ohneSpiegelung);
    EXPECT_EQ(toInteger(e.property("Alignment")), row.expected);
  }
  EXPECT_TRUE(mp.reports().empty());
}

TEST_F(ResolutionTest, WithoutRightToLeftAlignmentsStay) {
  // Arabisch is 0 after this call, so the alignment of 1, which would otherwise become 4, is kept.
  aufloesung(int16_t{1280});
  heading.put("Alignment", int16_t{1});
  pos(heading, 0, 0, 0, 0, kTrue, 10);
  EXPECT_EQ(toInteger(heading.property("Alignment")), 1);
}

TEST_F(ResolutionTest, AnElementWithoutAFontIsStillPlaced) {
  aufloesung(int16_t{1024});
  memory::MemoryElement& header = site->element("Header");
  pos(header, 0, 0, 0, 0, kTrue);
  EXPECT_EQ(prop(header, "Height"), 1170);
  EXPECT_EQ(prop(header, "Width"), 15360);
  // Away from the design resolution the size is read twice, and both reads fail; fitFont then
  // returns before writing anything. The check for a non-empty list keeps the loop below from
  // passing without a single report.
  ASSERT_FALSE(mp.reports().empty());
  for (const memory::Report& r : mp.reports()) {
    EXPECT_EQ(r.number, err::kNoSuchMember);
    EXPECT_EQ(r.text, reportFor("PosObjekt"));
  }
}

TEST_F(ResolutionTest, AFailedPropertyFailsOnlyItsOwnStep) {
  aufloesung(int16_t{1024});
  // One fault stops a read and the other a write. Left fails before its put and Height at it, so
  // both keep their old values, and the remaining properties run in steps of their own.
  mp.faults.failNext("get", "Kopf(1).Left");
  mp.faults.failNext("put", "Kopf(1).Height");
  pos(kopf, 0, 0, 0, 0, kTrue);
  EXPECT_EQ(prop(kopf, "Height"), 480);
  EXPECT_EQ(prop(kopf, "Left"), 7110);
  EXPECT_EQ(prop(kopf, "Top"), 1830);
  EXPECT_EQ(prop(kopf, "Width"), 1800);
  EXPECT_EQ(fontSize(kopf), 13);
  EXPECT_EQ(mp.reports().size(), 2u);
}

TEST_F(ResolutionTest, AFontThatCouldNotBeReadIsNotOverwritten) {
  // The design resolution matters here: it reads the size once, so a single fault leaves it
  // unknown. At 1024 the second read would succeed and the size would be written after all.
  aufloesung(int16_t{1280});
  mp.faults.failNext("get", "Kopf(1).Font");
  mp.faults.failNext("get", "Überschrift.Font");
  pos(kopf, 0, 0, 0, 0, kTrue);
  pos(heading, 0, 0, 0, 0, kTrue, 10);
  EXPECT_EQ(fontSize(kopf), 18);
  EXPECT_EQ(toText(heading.property("FontClass")), "");
  EXPECT_EQ(mp.reports().size(), 2u);
}

TEST_F(ResolutionTest, ZeroTwipsPerPixelFailOnlyTheStepsThatDivideByThem) {
  // The step itself computes without failure as 0 × 0 / 15 = 0; the error comes only when Left and
  // Width are divided by it, before their put. Top and Height use the vertical twips and are
  // scaled as usual.
  mp.screen.twipsX = 0;
  aufloesung(int16_t{1024});
  pos(kopf, 0, 0, 0, 0);
  EXPECT_EQ(prop(kopf, "Left"), 7110);
  EXPECT_EQ(prop(kopf, "Width"), 2250);
  EXPECT_EQ(prop(kopf, "Top"), 1830);
  EXPECT_EQ(prop(kopf, "Height"), 360);
  ASSERT_EQ(mp.reports().size(), 2u);  // Left and Width: a pixel step of 0 twips
  for (const memory::Report& r : mp.reports()) EXPECT_EQ(r.number, err::kDivisionByZero);
}

// ---- KorrekturTwipPix ----

struct CorrectionRow {
  float twipsX, twipsY;
  float distanz;
  int16_t waagerecht;
  int16_t expected;
};

// The distance is cut to whole steps, and the step to whole twips, before they are multiplied: 100
// at 15 twips gives 6 × 15 = 90, and 14.9 holds no full step and gives 0.
TEST_F(ResolutionTest, DistancesComeDownOntoWholePixels) {
  const CorrectionRow rows[] = {
      {15, 15, 90, kTrue, 90},  {15, 15, 120, kTrue, 120}, {15, 15, 45, kTrue, 45},
      {15, 15, 60, kTrue, 60},  {15, 15, 100, kTrue, 90},  {15, 15, 14.9f, kTrue, 0},
      {12, 12, 100, kTrue, 90},  // ⌊100 / 9.6⌋ × ⌊9.6⌋ = 10 × 9
      {12, 12, 90, kTrue, 81},   // ⌊90 / 9.6⌋ × 9 = 9 × 9
      {15, 12, 90, kTrue, 90},   // horizontal uses X
      {15, 12, 90, kFalse, 81},  // anything but -1 is vertical
      {15, 12, 90, 1, 81},
  };
  for (const CorrectionRow& row : rows) {
    SCOPED_TRACE(row.distanz);
    // The twips are the only resolution values KorrekturTwipPix reads, so setting them here
    // replaces a run of HoleAufloesung.
    ctx.resolution.TwipsProPixelX = row.twipsX;
    ctx.resolution.TwipsProPixelY = row.twipsY;
    EXPECT_EQ(KorrekturTwipPix(ctx, row.distanz, row.waagerecht, 15, 15), row.expected);
  }
  EXPECT_TRUE(mp.reports().empty());
}

TEST_F(ResolutionTest, AFailedCorrectionGivesZero) {
  ctx.resolution.TwipsProPixelX = 15;
  ctx.resolution.TwipsProPixelY = 0;
  EXPECT_EQ(KorrekturTwipPix(ctx, 90, kFalse, 15, 15), 0);    // division by zero
  EXPECT_EQ(KorrekturTwipPix(ctx, 90, kTrue, 0, 15), 0);      // no design twips
  // ⌊40000 / 15⌋ × 15 = 39990 is still a valid float; the conversion to 16 bits is what fails, and
  // the result keeps its initial 0.
  EXPECT_EQ(KorrekturTwipPix(ctx, 40000, kTrue, 15, 15), 0);  // beyond 32767
  // The calls report once, twice and once. In the second the failed step leaves the pixel step at
  // 0, on which the division then fails too; the overflow is therefore the last entry.
  ASSERT_EQ(mp.reports().size(), 4u);  // a zero design twips fails the step and the division
  EXPECT_EQ(mp.reports()[3].number, err::kOverflow);
  EXPECT_EQ(mp.reports()[3].text, reportFor("KorrekturTwipPix"));
}

// ---- HoleOCXNamen ----

TEST_F(ResolutionTest, TheComponentNameLosesPathAndExtension) {
  // The folder is cut off before the last point is looked for; in the other order
  // "/opt/v1.2/Orlenta" would lose everything from ".2" on. Only the last extension goes, so
  // "Orlenta.x.ocx" keeps its ".x".
  const std::pair<const char*, const char*> rows[] = {
      {"/opt/panel/bin/Orlenta.ocx", "Orlenta"},
      {"C:\\Panel\\Orlenta.ocx", "Orlenta"},
      {"Orlenta", "Orlenta"},
      {"/opt/v1.2/Orlenta", "Orlenta"},  // a point in the folder is no extension
      {"Orlenta.x.ocx", "Orlenta.x"},
  };
  for (const auto& [file, name] : rows) {
    mp.component.name = file;
    EXPECT_EQ(HoleOCXNamen(ctx), name) << file;
  }
  // The name is assigned at the very end of the step, so a failure to get the file name leaves it
  // empty. The single report also shows that the rows above reported nothing.
  mp.faults.failNext("ComponentFile");
  EXPECT_EQ(HoleOCXNamen(ctx), "");
  EXPECT_EQ(reportTexts(), std::vector<std::string>{reportFor("HoleOCXNamen")});
}

}  // namespace
}  // namespace orlenta
