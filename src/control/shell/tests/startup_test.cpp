/*
 * Runs the start-up procedure against an in-memory panel and checks the resulting screen and
 * state: geometry and fonts at three resolutions, values read from the panel, columns locked by
 * the operator's level, and how start-up carries on after a failing step. Constructing a Panel
 * starts nothing, so a test first changes variables, elements or faults and then calls start,
 * which is the only moment they take effect. The layout is compared with a table of hand-worked
 * numbers; the other tests disturb one thing and look for what moved and what stayed. The last
 * test checks the shared design table itself.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "base/variable_names.h"
#include "control/layout/design_layout.h"
#include "control/shell/screen.h"
#include "hosts/memory/memory_platform.h"

namespace orlenta {
namespace {

// Twips, in the order the brace initializers of the table rely on; swapping two members would
// still compile.
struct Rect {
  float left, top, width, height;
};

// One control instance on a panel of the given width, created but not yet started.
struct Panel {
  // The defaults give an undisturbed start: at 1280 nothing is scaled, and level 5 leaves all five
  // columns open. Tests overwrite the variables before start.
  explicit Panel(int16_t aufloesung = 1280) {
    mp.set(vars::kAufloesung, aufloesung);
    mp.set(vars::kPasswortStufe, int16_t{5});
    mp.set(vars::kAktuelleMaschine, int16_t{318});
  }

  // Calls the procedure on a bare instance instead of going through the control class, which lets
  // tests preset and inspect the state in in.s directly.
  void start() { UserControl_Initialize(in); }

  memory::MemoryElement& e(const char* name, int index = design::kNoIndex) {
    return site->element(name, index);
  }
  float prop(const char* name, int index, const char* member) {
    return toSingle(e(name, index).property(member));
  }
  // For elements with a font object. Others, such as the title and the row labels, carry a font
  // class text instead and are read through fontClass.
  float font(const char* name, int index) {
    return toSingle(e(name, index).font()->properties["Size"]);
  }
  std::string fontClass(const char* name, int index = design::kNoIndex) {
    return toText(e(name, index).property("FontClass"));
  }
  // Compares without tolerance. That works because snapped values are multiples of 15, and
  // unsnapped ones such as 914.0625 have an exact float representation.
  void expectRect(const char* name, int index, const Rect& r) {
    SCOPED_TRACE(e(name, index).id());
    EXPECT_EQ(prop(name, index, "Left"), r.left);
    EXPECT_EQ(prop(name, index, "Top"), r.top);
    EXPECT_EQ(prop(name, index, "Width"), r.width);
    EXPECT_EQ(prop(name, index, "Height"), r.height);
  }
  std::vector<std::string> reportTexts() { return mp.reportTexts(); }

  // Later members are built from earlier ones, so the order must stay: the context and the site
  // need the platform, the instance needs both.
  memory::MemoryPlatform mp;
  Context ctx{mp.platform()};
  std::unique_ptr<memory::MemorySite> site = mp.createSite();
  Instance in{ctx, site->container()};
};

// The text names the procedure, not the step that failed. Tests therefore tell failures apart by
// their count, their number and the element left unchanged.
const std::string kReport = "###U:### ###B:false### ###F:0###UserControl_Initialize";

// Top to bottom on the screen and in the order of Screen::rowTop, which is indexed with the same
// row number.
const char* const kRows[] = {"Tastatur", "SchlüsselSchalter1", "SchlüsselSchalter2",
                             "SchlüsselSchalter3", "PasswortAusgabe"};

// ---- the screen as laid out at each resolution ----

struct Screen {
  // Lengths are in twips and fonts in points. The grid is regular, so one left per column and one
  // top per row describe all 25 fields, which share the heading's width and one height.
  int16_t aufloesung;
  float surfaceHeight, surfaceWidth;
  Rect header, footer, title, image, input;
  std::array<float, 5> kopfLeft;
  float kopfTop, kopfWidth, kopfHeight, kopfFont;
  std::array<float, 5> rowTop;  // keys, key switches 1 to 3, password fields
  float keyHeight, passwortFont;
  const char *titleClass, *labelClass;
  float labelLeft;
  // HoLinie(0) is the second stroke of the doubled top line: at 1280 it lies at 2940, 30 above
  // HoLinie(1) at 2970. The other five belong to one row each.
  std::array<float, 6> hoY;  // HoLinie(0) to (5)
  float hoX1, hoX2;
  // VeLinie(0) doubles the leftmost line in the same way, 30 twips to the left of VeLinie(1).
  std::array<float, 6> veX;  // VeLinie(0) to (5)
  float veY1, veY2;
  float textSize;
};

// Worked by hand from the design layout. Gaps at 15 twips per pixel: rows 90, columns 120,
// half gaps 45 and 60. Geometry given as 0 is ⌊design × factor / 15⌋ × 15.
const Screen kScreens[] = {
    // 1280 x 1024: factors 1, nothing scaled; the grid follows Kopf(1) at 7110, 2445, 2250 x 480.
    // Headings 7110 + k × (2250 + 120); rows from 2445 + 480 + 90 = 3015 in steps of
    // 570 + 90 = 660; lines 45 above each row and 60 left of each column, the doubled ones 30
    // further; X2 of the rows 16590 + 2250; the verticals end at 5655 + 570.
    {.aufloesung = 1280,
     .surfaceHeight = 15360,
     .surfaceWidth = 19200,
     .header = {0, 0, 19200, 1560},
     .footer = {0, 13740, 19200, 1620},
     .title = {0, 1560, 19200, 675},
     .image = {2835, 2355, 1800, 480},
     .input = {7680, 6570, 10800, 1575},
     .kopfLeft = {7110, 9480, 11850, 14220, 16590},
     .kopfTop = 2445,
     .kopfWidth = 2250,
     .kopfHeight = 480,
     .kopfFont = 18,
     .rowTop = {3015, 3675, 4335, 4995, 5655},
     .keyHeight = 570,
     .passwortFont = 16,  // 15.75 rounded
     .titleClass = "LSU26",
     .labelClass = "LSU18",
     .labelLeft = 165,
     .hoY = {2940, 2970, 3630, 4290, 4950, 5610},
     .hoX1 = 165,
     .hoX2 = 18840,
     .veX = {7020, 7050, 9420, 11790, 14160, 16530},
     .veY1 = 2445,
     .veY2 = 6225,
     .textSize = 60},
    // 1024 x 768: FaktorX 0.8, FaktorY 0.75. Control 15360 x 11520; header 1560 × 0.75 = 1170;
    // footer 1620 × 0.75 = 1215 at 13740 × 0.75 = 10305; widths 19200 × 0.8 = 15360.
    // Title: top 1170/15 = 78 px, height 506.25/15 → 33 px = 495. Image: 2268/15 → 151 px = 2265,
    // 1766.25/15 → 117 px = 1755, 1440, 360. Input line: 6144/15 → 409 px = 6135,
    // 4927.5/15 → 328 px = 4920, 8640, 1181.25/15 → 78 px = 1170.
    // Kopf(1): 5688/15 → 379 px = 5685, 1833.75/15 → 122 px = 1830, 1800, 360; ⌊13.5⌋ = 13 pt.
    // Headings 5685 + k × 1920. Keys 427.5/15 → 28 px = 420 high, rows from 1830 + 360 + 90 = 2280
    // in steps of 510. Password font ⌊11.81⌋ = 11, title ⌊19.69⌋ = 19, labels ⌊13.5⌋ = 13.
    // Row label Left 132/15 → 8 px = 120. Lines: 2280 − 45 = 2235 + k × 510, doubled 2205,
    // X2 13365 + 1800; verticals Left − 60, doubled 30 further, 1830 to 4320 + 420.
    // Input text size 60 × 0.75.
    {.aufloesung = 1024,
     .surfaceHeight = 11520,
     .surfaceWidth = 15360,
     .header = {0, 0, 15360, 1170},
     .footer = {0, 10305, 15360, 1215},
     .title = {0, 1170, 15360, 495},
     .image = {2265, 1755, 1440, 360},
     .input = {6135, 4920, 8640, 1170},
     .kopfLeft = {5685, 7605, 9525, 11445, 13365},
     .kopfTop = 1830,
     .kopfWidth = 1800,
     .kopfHeight = 360,
     .kopfFont = 13,
     .rowTop = {2280, 2790, 3300, 3810, 4320},
     .keyHeight = 420,
     .passwortFont = 11,
     .titleClass = "LSU19",
     .labelClass = "LSU13",
     .labelLeft = 120,
     .hoY = {2205, 2235, 2745, 3255, 3765, 4275},
     .hoX1 = 120,
     .hoX2 = 15165,
     .veX = {5595, 5625, 7545, 9465, 11385, 13305},
     .veY1 = 1830,
     .veY2 = 4740,
     .textSize = 45},
    // 800 x 600: FaktorX 0.625, FaktorY 0.5859375 (600/1024). Control 15360 × 0.5859375 = 9000
    // by 12000; header 914.0625; footer 949.21875 at 8050.78125, which ends at 9000.
    // Title: 914.0625/15 → 60 px = 900, 12000, 395.51/15 → 26 px = 390. Image: 1771.875/15 →
    // 118 px = 1770, 1379.88/15 → 91 px = 1365, 1125, 281.25/15 → 18 px = 270. Input line:
    // 4800, 3849.61/15 → 256 px = 3840, 6750, 922.85/15 → 61 px = 915.
    // Kopf(1): 4443.75/15 → 296 px = 4440, 1432.62/15 → 95 px = 1425, 1406.25/15 → 93 px = 1395,
    // 270; ⌊10.55⌋ = 10 pt. Headings 4440 + k × 1515. Keys 333.98/15 → 22 px = 330 high, rows
    // from 1425 + 270 + 90 = 1785 in steps of 420. Password font ⌊9.23⌋ = 9, title ⌊15.38⌋ = 15,
    // labels 10. Row label Left 103.125/15 → 6 px = 90. Lines: 1785 − 45 = 1740 + k × 420,
    // doubled 1710, X2 10500 + 1395; verticals Left − 60, 1425 to 3465 + 330.
    // Input text size 60 × 0.5859375.
    {.aufloesung = 800,
     .surfaceHeight = 9000,
     .surfaceWidth = 12000,
     .header = {0, 0, 12000, 914.0625f},
     .footer = {0, 8050.78125f, 12000, 949.21875f},
     .title = {0, 900, 12000, 390},
     .image = {1770, 1365, 1125, 270},
     .input = {4800, 3840, 6750, 915},
     .kopfLeft = {4440, 5955, 7470, 8985, 10500},
     .kopfTop = 1425,
     .kopfWidth = 1395,
     .kopfHeight = 270,
     .kopfFont = 10,
     .rowTop = {1785, 2205, 2625, 3045, 3465},
     .keyHeight = 330,
     .passwortFont = 9,
     .titleClass = "LSU15",
     .labelClass = "LSU10",
     .labelLeft = 90,
     .hoY = {1710, 1740, 2160, 2580, 3000, 3420},
     .hoX1 = 90,
     .hoX2 = 11895,
     .veX = {4350, 4380, 5895, 7410, 8925, 10440},
     .veY1 = 1425,
     .veY2 = 3795,
     .textSize = 35.15625f},
};

TEST(StartupLayoutTest, TheScreenIsLaidOutForEachResolution) {
  for (const Screen& x : kScreens) {
    SCOPED_TRACE(x.aufloesung);
    // A fresh panel for each resolution, since start-up scales the elements in place and a second
    // run would start from scaled values.
    Panel panel(x.aufloesung);
    panel.start();
    EXPECT_EQ(panel.site->surface.height, x.surfaceHeight);
    EXPECT_EQ(panel.site->surface.width, x.surfaceWidth);
    panel.expectRect("Header", design::kNoIndex, x.header);
    panel.expectRect("Fußzeile", design::kNoIndex, x.footer);
    panel.expectRect("Überschrift", design::kNoIndex, x.title);
    panel.expectRect("BeschImage", design::kNoIndex, x.image);
    panel.expectRect("EingabeZeile", design::kNoIndex, x.input);
    EXPECT_EQ(panel.fontClass("Überschrift"), x.titleClass);
    EXPECT_EQ(toSingle(panel.site->input->size), x.textSize);

    for (int i = 1; i <= 5; ++i) {
      SCOPED_TRACE(i);
      // Elements count from 1, the table from 0.
      const float left = x.kopfLeft[i - 1];
      panel.expectRect("Kopf", i, {left, x.kopfTop, x.kopfWidth, x.kopfHeight});
      EXPECT_EQ(panel.font("Kopf", i), x.kopfFont);
      for (int row = 0; row < 5; ++row)
        panel.expectRect(kRows[row], i, {left, x.rowTop[row], x.kopfWidth, x.keyHeight});
      EXPECT_EQ(panel.font("PasswortAusgabe", i), x.passwortFont);
      EXPECT_EQ(panel.font("Tastatur", i), 8.25f);  // keys keep their font
      // Here i is a row, not a column: Beschriftung(2) stands beside the first key switches, at
      // 3675 on a 1280 panel.
      EXPECT_EQ(panel.prop("Beschriftung", i, "Top"), x.rowTop[i - 1]);
      EXPECT_EQ(panel.prop("Beschriftung", i, "Left"), x.labelLeft);
      EXPECT_EQ(panel.fontClass("Beschriftung", i), x.labelClass);
    }
    for (int i = 0; i <= 5; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(panel.prop("HoLinie", i, "X1"), x.hoX1);
      EXPECT_EQ(panel.prop("HoLinie", i, "X2"), x.hoX2);
      // Equal Y1 and Y2 keep the line level, as equal X1 and X2 keep the vertical ones upright.
      EXPECT_EQ(panel.prop("HoLinie", i, "Y1"), x.hoY[i]);
      EXPECT_EQ(panel.prop("HoLinie", i, "Y2"), x.hoY[i]);
      EXPECT_EQ(panel.prop("VeLinie", i, "X1"), x.veX[i]);
      EXPECT_EQ(panel.prop("VeLinie", i, "X2"), x.veX[i]);
      EXPECT_EQ(panel.prop("VeLinie", i, "Y1"), x.veY1);
      EXPECT_EQ(panel.prop("VeLinie", i, "Y2"), x.veY2);
    }
    // Not placed at start-up.
    panel.expectRect("Cursor", 0, {1275, 0, 135, 180});
    panel.expectRect("Cursor", 1, {1470, 0, 210, 210});
    panel.expectRect("PseudoTaste", design::kNoIndex, {750, 0, 240, 285});
    panel.expectRect("Pseudo", design::kNoIndex, {0, 0, 360, 330});
    EXPECT_TRUE(panel.mp.reports().empty());
  }
}

TEST(StartupLayoutTest, TheGridFollowsTheFirstHeadingButTheRowLabelsKeepTheirLeft) {
  Panel panel;
  // Moved before start, at a resolution where the factors are 1, so the position enters the grid
  // unscaled. Kopf(2) follows at 6000 + 2250 + 120 = 8370 and the first row at 2000 + 480 + 90 =
  // 2570.
  panel.e("Kopf", 1).put("Left", 6000.0f);
  panel.e("Kopf", 1).put("Top", 2000.0f);
  panel.start();
  EXPECT_EQ(panel.prop("Kopf", 2, "Left"), 6000 + 2250 + 120);
  EXPECT_EQ(panel.prop("Kopf", 5, "Top"), 2000);
  EXPECT_EQ(panel.prop("Tastatur", 1, "Top"), 2000 + 480 + 90);
  EXPECT_EQ(panel.prop("Beschriftung", 1, "Top"), 2570);
  // The top follows the heading, the left does not: 165 is the same value as with the heading at
  // 7110.
  EXPECT_EQ(panel.prop("Beschriftung", 1, "Left"), 165);
  EXPECT_EQ(panel.prop("HoLinie", 1, "Y1"), 2570 - 45);
  EXPECT_EQ(panel.prop("HoLinie", 0, "Y1"), 2570 - 45 - 30);
  EXPECT_EQ(panel.prop("VeLinie", 1, "X1"), 6000 - 60);
  EXPECT_EQ(panel.prop("VeLinie", 3, "Y1"), 2000);
}

TEST(StartupLayoutTest, TheLockPictureFollowsTheResolution) {
  Panel panel(1024);
  panel.start();
  EXPECT_EQ(panel.site->image->picture, "/panel/Orlenta/Orlenta_Schloss_1024.gif");
}

TEST(StartupLayoutTest, AMissingLockPictureLeavesTheImageEmpty) {
  Panel panel;
  // Preset so that an empty picture afterwards proves the image was cleared and not merely left
  // alone.
  panel.site->image->picture = "design picture";
  panel.mp.pictures.missing.insert("/panel/Orlenta/Orlenta_Schloss_1280.gif");
  panel.start();
  EXPECT_EQ(panel.site->image->picture, "");
  // A missing picture is told to the operator as a message; it does not count as a failure and
  // makes no report.
  EXPECT_EQ(panel.mp.messages.shown,
            std::vector<std::string>{
                "Picture '/panel/Orlenta/Orlenta_Schloss_1280.gif' can not be loaded !"});
  EXPECT_TRUE(panel.mp.reports().empty());
}

// ---- panel state ----

TEST(StartupStateTest, StartUpPublishesItsNameAndReadsThePanelState) {
  Panel panel;
  // Text that names a number is converted like a number, so the machine still arrives as 318.
  panel.mp.set(vars::kAktuelleMaschine, "318");
  panel.mp.set(vars::kPasswortStufe, 2.5);  // halves to even
  // Values start-up must replace. Without them the checks on the two flags and on colour 11 could
  // pass on the initial state alone.
  panel.in.s.Geaendert = kTrue;
  panel.in.s.OkEscAktiv = kTrue;
  panel.in.s.TastenFarben(11) = 0;
  panel.start();
  const InstanceState& s = panel.in.s;
  EXPECT_EQ(s.OCXName, "Orlenta");
  ASSERT_FALSE(panel.mp.variables->writes.empty());
  // Index 0 also pins the order: the name is the first variable written.
  EXPECT_EQ(panel.mp.variables->writes[0].first, vars::kOcxName);
  EXPECT_EQ(toText(panel.mp.variables->writes[0].second), "Orlenta");
  EXPECT_EQ(s.AktuelleMaschine, 318);
  EXPECT_EQ(s.AktuelleStufe, 2);
  EXPECT_EQ(s.BearbeitungErlaubt, kTrue);
  EXPECT_EQ(s.Geaendert, kFalse);
  EXPECT_EQ(s.OkEscAktiv, kFalse);
  for (int k = 1; k <= 11; ++k) EXPECT_EQ(s.TastenFarben(k), kLightGrey) << k;
  EXPECT_TRUE(panel.mp.reports().empty());
}

TEST(StartupStateTest, UnreadableValuesKeepTheirStartValuesAndStartUpGoesOn) {
  Panel panel(1024);
  // Three steps fail by injected faults and a fourth because the level is text that names no
  // number. Each costs one report and leaves its own value alone.
  panel.mp.faults.failNext("SetValue", vars::kOcxName);
  panel.mp.faults.failNext("GetValue", vars::kAktuelleMaschine);
  panel.mp.faults.failNext("QueryPermission");
  panel.mp.set(vars::kPasswortStufe, "chief");
  panel.start();
  const InstanceState& s = panel.in.s;
  EXPECT_EQ(s.AktuelleMaschine, 0);
  EXPECT_EQ(s.BearbeitungErlaubt, kFalse);
  EXPECT_EQ(s.AktuelleStufe, 0);
  EXPECT_EQ(panel.reportTexts(), std::vector<std::string>(4, kReport));
  // The last report belongs to the level, so it is taken over after the other three steps.
  EXPECT_EQ(panel.mp.reports()[3].number, err::kTypeMismatch);
  // The layout is done all the same.
  EXPECT_EQ(panel.prop("Kopf", 1, "Left"), 5685);
  EXPECT_EQ(panel.site->image->picture, "/panel/Orlenta/Orlenta_Schloss_1024.gif");
}

TEST(StartupStateTest, PermissionIsThePanelsAnswer) {
  Panel panel;
  // The level is 5 here, so a high level alone does not permit editing.
  panel.mp.panel->permission = false;
  panel.start();
  EXPECT_EQ(panel.in.s.BearbeitungErlaubt, kFalse);
}

// ---- columns above the operator's level ----

struct LevelRow {
  // A Variant, so that a row can also hold no value at all.
  Variant level;
  int firstLocked;  // 6: none
  size_t reports;
};

TEST(StartupLevelTest, ColumnsAboveTheOperatorsLevelAreLocked) {
  // The first locked column is level + 1: level 3 locks columns 4 and 5, and level 9 points past
  // the fifth and locks none. For 32767 the sum 32768 no longer fits 16 bits; for -1 it is 0, a
  // column that does not exist.
  const LevelRow rows[] = {
      {int16_t{0}, 1, 0},
      {int16_t{3}, 4, 0},
      {int16_t{4}, 5, 0},
      {int16_t{5}, 6, 0},
      {int16_t{9}, 6, 0},
      {Variant(), 1, 0},       // no value reads as 0
      {int16_t{32767}, 6, 1},  // the loop's end overflows: reported, nothing locked
      // Levels below 0 lock the five columns and report the missing ones once.
      {int16_t{-1}, 1, 1},
      {int16_t{-32768}, 1, 1},
  };
  for (const LevelRow& row : rows) {
    // A new panel for each row, because columns locked by one level would stay locked for the
    // next.
    Panel panel;
    panel.mp.set(vars::kPasswortStufe, row.level);
    panel.start();
    // Placed after start so that the trace shows the level as converted, not the raw value.
    SCOPED_TRACE(panel.in.s.AktuelleStufe);
    for (int i = 1; i <= 5; ++i) {
      SCOPED_TRACE(i);
      const bool open = i < row.firstLocked;
      EXPECT_EQ(panel.e("Kopf", i).enabled(), open);
      for (const char* name : kRows) EXPECT_EQ(panel.e(name, i).enabled(), open) << name;
      // The length of the mask tells open from locked, ten signs against five, and has nothing to
      // do with the password's length.
      EXPECT_EQ(panel.site->label("PasswortAusgabe", i).caption(), open ? "##########" : "#####");
    }
    EXPECT_EQ(panel.mp.reports().size(), row.reports);
  }
}

TEST(StartupLevelTest, AnUnreadableLevelLocksAllFiveColumns) {
  Panel panel;
  // The panel holds level 5, which would open everything. A failed read leaves 0, so the screen
  // ends up locked and not open.
  panel.mp.faults.failNext("GetValue", vars::kPasswortStufe);
  panel.start();
  EXPECT_EQ(panel.in.s.AktuelleStufe, 0);
  for (int i = 1; i <= 5; ++i) {
    EXPECT_FALSE(panel.e("Kopf", i).enabled()) << i;
    EXPECT_FALSE(panel.e("PasswortAusgabe", i).enabled()) << i;
    EXPECT_EQ(panel.site->label("PasswortAusgabe", i).caption(), "#####") << i;
  }
  EXPECT_EQ(panel.reportTexts(), std::vector<std::string>{kReport});
}

TEST(StartupLevelTest, AFailureWhileLockingGoesOnWithTheSameColumn) {
  Panel panel;
  panel.mp.set(vars::kPasswortStufe, int16_t{3});
  // Level 3 locks columns 4 and 5. Only the heading of column 5 escapes; its key and password
  // field, and column 4, are still locked.
  panel.mp.faults.failNext("put", "Kopf(5).Enabled");
  panel.start();
  EXPECT_TRUE(panel.e("Kopf", 5).enabled());
  EXPECT_FALSE(panel.e("Tastatur", 5).enabled());
  EXPECT_EQ(panel.site->label("PasswortAusgabe", 5).caption(), "#####");
  EXPECT_FALSE(panel.e("Kopf", 4).enabled());
  EXPECT_EQ(panel.reportTexts(), std::vector<std::string>{kReport});
}

// ---- failures while laying out ----

TEST(StartupFailureTest, AFailedPlacementGoesOnWithTheNextElementOfTheColumn) {
  Panel panel;
  // This value is needed to place SchlüsselSchalter1(2). The failure abandons that placement as a
  // whole, so its top, width and height are not updated either.
  panel.mp.faults.failNext("get", "Tastatur(2).Left");
  panel.start();
  // SchlüsselSchalter1(2) keeps its design place; the next switch is placed below it.
  panel.expectRect("SchlüsselSchalter1", 2, {9525, 3750, 2250, 570});
  // The top comes from the switch above, so its design place shifts this one to 4410 instead of
  // 4335.
  EXPECT_EQ(panel.prop("SchlüsselSchalter2", 2, "Top"), 3750 + 570 + 90);
  // The left is right again although the switch above stands at 9525, so it is not taken from that
  // switch.
  EXPECT_EQ(panel.prop("SchlüsselSchalter2", 2, "Left"), 9480);
  EXPECT_EQ(panel.prop("SchlüsselSchalter1", 3, "Top"), 3675);
  EXPECT_EQ(panel.reportTexts(), std::vector<std::string>{kReport});
}

TEST(StartupFailureTest, AFailedLinePropertyFailsOnlyThatAssignment) {
  Panel panel;
  // The regular height would be 3630, from the 1280 table; the checks below tell it from the
  // design height.
  panel.mp.faults.failNext("put", "HoLinie(2).Y1");
  panel.start();
  // Y2 follows the line's own Y1, so the line stays level at its design height.
  EXPECT_EQ(panel.prop("HoLinie", 2, "Y1"), 3675);
  EXPECT_EQ(panel.prop("HoLinie", 2, "Y2"), 3675);
  EXPECT_EQ(panel.prop("HoLinie", 2, "X2"), 18840);
  EXPECT_EQ(panel.prop("VeLinie", 2, "X1"), 9420);
  EXPECT_EQ(panel.prop("HoLinie", 3, "Y1"), 4290);
  EXPECT_EQ(panel.reportTexts(), std::vector<std::string>{kReport});
}

TEST(StartupFailureTest, AnInputLineTextSizeThatIsNoByteIsKept) {
  // The nearest values outside a byte's range of 0 to 255. For 256 the scaled size 192 would fit,
  // so it is the size read that must be a byte, not the result.
  for (const int16_t size : {int16_t{256}, int16_t{-1}}) {
    Panel panel(1024);
    panel.site->input->size = size;
    panel.start();
    EXPECT_EQ(toInteger(panel.site->input->size), size);
    ASSERT_EQ(panel.mp.reports().size(), 1u);
    EXPECT_EQ(panel.mp.reports()[0].number, err::kOverflow);
  }
  Panel panel(1024);
  panel.site->input->size = uint8_t{255};
  panel.start();
  // The largest byte is accepted, and the product keeps its fraction: 191.25.
  EXPECT_EQ(toSingle(panel.site->input->size), 255 * 0.75f);
}

TEST(StartupFailureTest, AFailingSurfaceFailsOnlyItsOwnSize) {
  Panel panel(1024);
  panel.mp.faults.failNext("surface.height");
  panel.start();
  // Scaled, the height would be 11520. The width below shows the same number for another reason:
  // it is scaled, 19200 × 0.8 = 15360.
  EXPECT_EQ(panel.site->surface.height, 15360);  // as the container made it
  EXPECT_EQ(panel.site->surface.width, 15360);
  // The header takes its height from its own design value, 1560 × 0.75, and so does not suffer
  // from the surface's failure.
  EXPECT_EQ(panel.prop("Header", design::kNoIndex, "Height"), 1170);
  EXPECT_EQ(panel.reportTexts(), std::vector<std::string>{kReport});
}

// ---- the design layout every host builds from ----

TEST(DesignLayoutTest, EveryElementIsDescribedOnce) {
  const auto all = design::elements();
  // Name and index together identify an element, since array members share a name. Starting b at a
  // + 1 compares each pair once and no element with itself.
  for (size_t a = 0; a < all.size(); ++a)
    for (size_t b = a + 1; b < all.size(); ++b)
      EXPECT_FALSE(all[a].name == all[b].name && all[a].index == all[b].index)
          << all[a].name << " " << all[a].index;
  // Compares addresses, so find must return the entry in the table itself, and d has to stay a
  // reference: a copy would have another address.
  for (const design::Element& d : all) EXPECT_EQ(design::find(d.name, d.index), &d) << d.name;
  // The headings end at 5; an index beyond them gives null rather than a neighbouring element.
  EXPECT_EQ(design::find("Kopf", 6), nullptr);
}

}  // namespace
}  // namespace orlenta
