/*
 * Shows a control on an in-memory panel and checks what it leaves behind: footer keys configured
 * from an ini file, a background picture or a frame, the focus, messages and failure reports. The
 * tests fill the file map and the panel variables, call start, then show, and compare the
 * control's own record with what the footer and the surface hold. Start has to come first: it
 * initializes the control and then wipes reports, messages and focus, so that later checks see the
 * show alone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/variable_names.h"
#include "control/shell/orlenta.h"
#include "hosts/memory/memory_platform.h"

namespace orlenta {
namespace {

// Key into the in-memory files, target of the read fault and part of the expected message, so
// these uses must agree on one path.
const std::string kIni = "/panel/Orlenta/Orlenta.ini";
const std::string kShowReport = "###U:### ###B:false### ###F:0###UserControl_Show";
const std::string kServicePicture = "/panel/Standard/service_1280.bmp";

std::string notFound(const std::string& section, const std::string& key) {
  return "Section [" + section + "] or Entry '" + key + "' in file '" + kIni + "' not found";
}

// Machine 1 uses keys 1, 3 and 10.
const char* const kSample =
    "[Machine1]\r\nF1=TRUE\r\nF3=true\r\nF10=True\r\nF2=yes\r\n"
    "[Footer]\r\nF1=Standard\\F_Back_1280.gif\r\nF2=Standard\\F_Two_1280.gif\r\n"
    "F3=Orlenta\\\r\nF10= Standard\\F_Save_1280.gif \r\n";

// A started control on a 1280 panel, operator level 3, machine 1.
class ShowTest : public ::testing::Test {
 protected:
  ShowTest() {
    mp.set(vars::kAufloesung, int16_t{1280});
    mp.set(vars::kPasswortStufe, int16_t{3});
    mp.set(vars::kAktuelleMaschine, int16_t{1});
  }

  // May run again on the same control, as the machine number test does for its second row; the new
  // machine number has to be set before it.
  void start() {
    ctl.Initialize();
    mp.reports().clear();
    mp.messages.shown.clear();
    site->focused.clear();
  }
  void show() {
    ctl.Show();
    site->surface.repaint();
  }
  memory::MemoryFooter::Key& key(int n) { return site->footer->keys[static_cast<size_t>(n)]; }
  // What the control recorded, as opposed to what key() finds in the footer. The two can differ:
  // an unused key 2 is recorded with the empty picture's name while the footer shows none.
  const FussTaste& footerKeyState(int n) { return ctl.state().FussTasten(n); }
  int reportsOf(const std::string& text) {
    int n = 0;
    for (const memory::Report& r : mp.reports()) n += r.text == text ? 1 : 0;
    return n;
  }

  // The order matters: the context needs the platform, and the control needs the context and the
  // site. Destruction runs backwards, so the control goes before the elements it is attached to.
  memory::MemoryPlatform mp;
  Context ctx{mp.platform()};
  std::unique_ptr<memory::MemorySite> site = mp.createSite();
  Orlenta ctl{ctx, site->container()};
};

TEST_F(ShowTest, ConfiguresTheFooterOfTheMachine) {
  mp.files.files[kIni] = kSample;
  mp.set(vars::passwort(2), "geheim");
  start();
  show();

  EXPECT_EQ(footerKeyState(1).Belegt, kTrue);
  EXPECT_EQ(footerKeyState(1).Bild, "Standard\\F_Back_1280.gif");
  EXPECT_EQ(footerKeyState(2).Belegt, kFalse);  // only "TRUE" in any case counts
  EXPECT_EQ(footerKeyState(2).Bild, "Standard\\empty_1280.gif");
  EXPECT_EQ(footerKeyState(3).Bild, "Orlenta\\3_1280.gif");  // prefix, level, resolution
  // The record keeps the blanks around the name as the file has them; only the footer receives the
  // trimmed name.
  EXPECT_EQ(footerKeyState(10).Bild, " Standard\\F_Save_1280.gif ");
  EXPECT_EQ(ctl.state().BildPfad, "Orlenta\\");

  for (int i = 1; i <= 10; ++i) {
    SCOPED_TRACE(i);
    // The code is machine × 100 + 1000 + key number, given to unused keys as well: machine 1, key
    // 3 makes 1103.
    EXPECT_EQ(key(i).code, 1100 + i);
    EXPECT_EQ(key(i).enabled, i == 1 || i == 3 || i == 10);
  }
  EXPECT_EQ(key(1).picture, "Standard\\F_Back_1280.gif");
  EXPECT_EQ(key(2).picture, "");
  EXPECT_EQ(key(3).picture, "Orlenta\\3_1280.gif");
  EXPECT_EQ(key(10).picture, "Standard\\F_Save_1280.gif");
  EXPECT_EQ(key(11).picture, "Standard\\F_Exit_1280.gif");
  EXPECT_TRUE(key(11).enabled);

  EXPECT_EQ(ctl.state().Passwort(2), "geheim");
  EXPECT_EQ(site->focused, "PseudoTaste");
  EXPECT_TRUE(mp.messages.shown.empty());
  EXPECT_TRUE(mp.reports().empty());
}

// Without a file the machine's entries count as not in use, and no message says so. Picture
// entries of unused keys are not looked up, so F3, which is needed in any case, is the only one
// that can be missed.
TEST_F(ShowTest, MissingFileGivesOnlyTheMessageForF3) {
  start();
  show();
  EXPECT_EQ(mp.messages.shown, std::vector<std::string>{notFound("Footer", "F3")});
  for (int i = 1; i <= 10; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(footerKeyState(i).Belegt, kFalse);
    EXPECT_EQ(key(i).code, 1100 + i);
    EXPECT_FALSE(key(i).enabled);
  }
  // The prefix is empty, but level 3 and the resolution are still appended to it.
  EXPECT_EQ(footerKeyState(3).Bild, "3_1280.gif");
  EXPECT_EQ(ctl.state().BildPfad, "");
  EXPECT_TRUE(key(11).enabled);
  EXPECT_EQ(key(11).picture, "Standard\\F_Exit_1280.gif");
  EXPECT_TRUE(mp.reports().empty());
}

TEST_F(ShowTest, MachineWithoutSection) {
  mp.files.files[kIni] = kSample;
  mp.set(vars::kAktuelleMaschine, int16_t{2});
  start();
  show();
  for (int i = 1; i <= 10; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(footerKeyState(i).Belegt, kFalse);
    if (i != 3) {
      EXPECT_EQ(footerKeyState(i).Bild, "Standard\\empty_1280.gif");
    }
    EXPECT_EQ(key(i).code, 1200 + i);
    EXPECT_FALSE(key(i).enabled);
  }
  // Key 3's name comes from "F3" whether the key is in use or not.
  EXPECT_EQ(footerKeyState(3).Bild, "Orlenta\\3_1280.gif");
  EXPECT_EQ(key(3).picture, "");
  EXPECT_TRUE(key(11).enabled);
  EXPECT_TRUE(mp.messages.shown.empty());
}

// Enabling the footer has enabled the key already; without a name it keeps its picture.
TEST_F(ShowTest, KeyInUseWithoutPictureName) {
  // F2 is present but blank, which counts as found and gives no message; F4 is absent and gives
  // one. Neither yields a picture name to set.
  mp.files.files[kIni] = "[Machine1]\nF2=TRUE\nF4=TRUE\n[Footer]\nF2=   \nF3=P\n";  // no "F4" entry
  start();
  key(2).picture = "before.gif";
  key(4).picture = "before.gif";
  show();
  EXPECT_EQ(mp.messages.shown, std::vector<std::string>{notFound("Footer", "F4")});
  for (int i : {2, 4}) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(key(i).enabled);
    EXPECT_EQ(key(i).picture, "before.gif");
  }
  EXPECT_EQ(footerKeyState(2).Bild, "   ");
  EXPECT_EQ(footerKeyState(4).Bild, "");
}

// From machine 318 on N x 100 + 1000 + i leaves 16 bits: each code step fails, the keys keep
// their codes, and everything else of the show still happens.
TEST_F(ShowTest, MachineNumberBeyondTheKeyCodes) {
  struct Row {
    int16_t machine;
    int codeReports;
  };
  // 317 × 100 + 1000 + 10 = 32710 still fits below 32767, while 318 × 100 + 1000 + 1 = 32801 does
  // not. Ten keys then fail one by one, hence ten reports.
  for (const Row& row : {Row{317, 0}, Row{318, 10}}) {
    SCOPED_TRACE(row.machine);
    mp.set(vars::kAktuelleMaschine, row.machine);
    mp.files.files[kIni] =
        "[Machine" + std::to_string(row.machine) + "]\nF1=TRUE\n[Footer]\nF1=one.gif\nF3=P\n";
    start();
    // A marker no code step can produce here, so an untouched key is recognizable.
    for (int i = 1; i <= 11; ++i) key(i).code = 7;
    site->surface.figures.clear();
    show();
    EXPECT_EQ(reportsOf(kShowReport), row.codeReports);
    for (const memory::Report& r : mp.reports()) EXPECT_EQ(r.number, err::kOverflow);
    for (int i = 1; i <= 9; ++i) EXPECT_EQ(key(i).code, row.codeReports ? 7 : 32700 + i);
    EXPECT_EQ(key(1).picture, "one.gif");
    EXPECT_TRUE(key(1).enabled);
    EXPECT_TRUE(key(11).enabled);
    EXPECT_EQ(site->focused, "PseudoTaste");
    EXPECT_EQ(site->surface.figures.size(), 6u);
  }
}

// "Ch-1.param_client<.hintergrundgrafik>" chooses between the service picture and the frame;
// a value that cannot be read or taken as a Boolean is reported and gets the picture.
TEST_F(ShowTest, BackgroundVariable) {
  struct Row {
    const char* name;
    Variant value;
    bool fails;
    bool picture;
    int reports;
  };
  const std::vector<Row> rows{
      {"non-zero number", int16_t{2}, false, true, 0},
      {"True", Variant::boolean(true), false, true, 0},
      {"0", int16_t{0}, false, false, 0},
      {"False", Variant::boolean(false), false, false, 0},
      {"no value", Variant(), false, false, 0},
      {"text", Variant("hell"), false, true, 1},
      {"Null", Variant::null(), false, true, 1},
      {"failing read", int16_t{0}, true, true, 1},
  };
  mp.files.files[kIni] = kSample;
  start();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    mp.set(vars::kHintergrundgrafik, row.value);
    // The value in that row is 0, which would choose the frame if it were read; getting the
    // picture shows that the failure decides.
    if (row.fails) mp.faults.failNext("GetValue", vars::kHintergrundgrafik);
    mp.reports().clear();
    site->surface.picture.clear();
    site->surface.figures.clear();
    show();
    EXPECT_EQ(site->surface.picture, row.picture ? kServicePicture : "");
    EXPECT_EQ(site->surface.figures.size(), row.picture ? 0u : 6u);
    EXPECT_EQ(reportsOf(kShowReport), row.reports);
    EXPECT_FALSE(site->surface.persistent);
  }
}

// The frame is drawn persistently, so it survives the repaint after showing.
TEST_F(ShowTest, FrameScaledToTheResolution) {
  struct Row {
    float faktorX, faktorY;
    float y1, x2, y2;
  };
  // Only y2 passes through a 16-bit integer. At 0.75 the upper edge stays 2235 × 0.75 = 1676.25,
  // while 13695 × 0.75 = 10271.25 becomes 10271.
  const std::vector<Row> rows{
      {1, 1, 2235, 19200, 13695},
      {0.8f, 0.75f, 1676.25f, 15360, 10271},  // 10271.25
      {1, 1.5f, 3352.5f, 19200, 20542},       // 20542.5, a half to the even neighbour
  };
  mp.files.files[kIni] = kSample;
  start();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.faktorY);
    // Set after start, because initializing computes the factors from the panel's resolution and
    // would overwrite them.
    ctx.resolution.FaktorX = row.faktorX;
    ctx.resolution.FaktorY = row.faktorY;
    site->surface.figures.clear();
    show();
    ASSERT_EQ(site->surface.figures.size(), 6u);
    const auto& top = site->surface.figures[0];
    EXPECT_EQ(top.x1, 0);
    EXPECT_EQ(top.y1, row.y1);
    EXPECT_EQ(top.x2, row.x2);
    EXPECT_EQ(site->surface.figures[1].y2, row.y2);
  }
}

TEST_F(ShowTest, MissingServicePicture) {
  mp.files.files[kIni] = kSample;
  // Any non-zero number asks for the picture. When it is missing there is a message but no frame
  // in its place.
  mp.set(vars::kHintergrundgrafik, int16_t{-1});
  mp.pictures.missing.insert(kServicePicture);
  start();
  show();
  EXPECT_EQ(mp.messages.shown,
            std::vector<std::string>{"Picture '" + kServicePicture + "' can not be loaded !"});
  EXPECT_EQ(site->surface.picture, "");
  EXPECT_TRUE(site->surface.figures.empty());
}

// Every show reads the file anew and rebuilds the footer configuration completely.
TEST_F(ShowTest, EveryShowReadsTheFileAgain) {
  start();
  show();
  show();
  EXPECT_EQ(mp.messages.shown, std::vector<std::string>(2, notFound("Footer", "F3")));

  mp.files.files[kIni] = kSample;
  show();
  EXPECT_EQ(footerKeyState(1).Belegt, kTrue);
  // F1 is gone from this version, so key 1 must fall back to unused and keep nothing of the
  // previous show.
  mp.files.files[kIni] = "[Machine1]\nF3=TRUE\n[Footer]\nF3=Q\n";
  show();
  EXPECT_EQ(footerKeyState(1).Belegt, kFalse);
  EXPECT_EQ(footerKeyState(1).Bild, "Standard\\empty_1280.gif");
  EXPECT_EQ(footerKeyState(3).Bild, "Q3_1280.gif");
  EXPECT_EQ(ctl.state().BildPfad, "Q");
}

// A file that fails halfway through reading costs one report; the show goes on.
TEST_F(ShowTest, UnreadableFile) {
  mp.files.files[kIni] = kSample;
  start();
  // Armed for one read only, so the second show below reads undisturbed.
  mp.faults.failNext("read", kIni);
  show();
  EXPECT_EQ(reportsOf(kShowReport), 1);
  EXPECT_EQ(site->focused, "PseudoTaste");
  EXPECT_TRUE(key(11).enabled);
  // The next show finds the file closed and reads it whole.
  mp.reports().clear();
  show();
  EXPECT_TRUE(mp.reports().empty());
  EXPECT_EQ(footerKeyState(1).Belegt, kTrue);
}

}  // namespace
}  // namespace orlenta
