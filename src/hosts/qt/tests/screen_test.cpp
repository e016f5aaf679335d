// The screen as the operator sees it, at each resolution.

#include <regex>

#include "base/tests/row_name.h"
#include "base/variable_names.h"
#include "hosts/qt/tests/panel_fixture.h"
#include "model/appearance.h"
#include "runtime/files/panel_folder.h"
#include "tests/controller_process.h"

namespace orlenta::qt::testing {
namespace {

struct Resolution {
  const char* name;
  int16_t width;
  int height;
  float faktorX, faktorY;
};
// GoogleTest finds this by argument lookup and prints the width; without it a failure would show
// the struct's raw bytes.
void PrintTo(const Resolution& r, std::ostream* out) {
  *out << r.width;
}

class ScreenTest : public PanelTest, public ::testing::WithParamInterface<Resolution> {};

// The frame of the shown control: light rows at y1 and y1 + 15, dark rows at y2 - 15 and y2.
TEST_P(ScreenTest, ScreenshotHasTheControlsSizeAndTheFrameAtItsRows) {
  const Resolution r = GetParam();
  run({{vars::kAufloesung, Variant(r.width)}});
  QCoreApplication::processEvents();
  const QImage shot = host->screenshot();
  ASSERT_EQ(shot.width(), r.width);
  ASSERT_EQ(shot.height(), r.height);
  const float y1 = 2235 * r.faktorY;
  // Unlike y1, this edge is rounded to whole twips: at 600 rows 13695 * 0.5859375 = 8024.41
  // becomes 8024. At 15 twips to a pixel, the unscaled 13695 is row 913.
  const float y2 = static_cast<float>(std::nearbyint(13695 * r.faktorY));
  const int x = r.width / 2;
  auto row = [](float twips) { return runtime::pixels(twips, 15); };
  EXPECT_EQ(shot.pixelColor(x, row(y1)), QColor(Qt::white));
  EXPECT_EQ(shot.pixelColor(x, row(y1 + 15)), QColor(Qt::white));
  EXPECT_EQ(shot.pixelColor(x, row(y2 - 15)), QColor(0x80, 0x80, 0x80));
  EXPECT_EQ(shot.pixelColor(x, row(y2)), QColor(0x80, 0x80, 0x80));
  // Four rows down is past the light pair, on the plain grey face.
  EXPECT_EQ(shot.pixelColor(x, row(y1) + 4), QColor(0xC0, 0xC0, 0xC0));
  EXPECT_EQ(shot.pixelColor(0, r.height / 2), QColor(Qt::white));  // the left light pair
  EXPECT_EQ(shot.pixelColor(1, r.height / 2), QColor(Qt::white));
  EXPECT_EQ(shot.pixelColor(2, r.height / 2), QColor(0xC0, 0xC0, 0xC0));
}

INSTANTIATE_TEST_SUITE_P(Resolutions, ScreenTest,
                         ::testing::Values(Resolution{"800", 800, 600, 0.625f, 0.5859375f},
                                           Resolution{"1024", 1024, 768, 0.8f, 0.75f},
                                           Resolution{"1280", 1280, 1024, 1, 1}),
                         table_test::rowName);

// The flag keys of the screen, as (name, level), and the share of a key's pixels in the
// screenshot that have the colours of the look of a flag the screen does not know (as bright
// as on a disabled key, too).
constexpr const char* kFlagKeys[] = {"Tastatur", "SchlüsselSchalter1", "SchlüsselSchalter2",
                                     "SchlüsselSchalter3"};
double unknownLook(const QImage& shot, QWidget* surface, QWidget* key) {
  const QRect r(key->mapTo(surface, QPoint(0, 0)), key->size());
  const QColor look[] = {UnknownFlagPainter::ground(), UnknownFlagPainter::stripes(),
                         UnknownFlagPainter::ground().lighter(125),
                         UnknownFlagPainter::stripes().lighter(125)};
  int hits = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (std::find(std::begin(look), std::end(look), shot.pixelColor(x, y)) != std::end(look))
        ++hits;
  return static_cast<double>(hits) / (r.width() * r.height());
}

struct Look {
  const char* name;
  int16_t width;
  bool rightToLeft;
};
void PrintTo(const Look& l, std::ostream* out) {
  *out << l.name;
}

class UnknownFlagsTest : public PanelTest, public ::testing::WithParamInterface<Look> {};

// With the controller offline the screen knows none of its flags: every flag key, those of the
// levels above the operator's too, shows the look of a flag not known in place of its picture
// (a cleared flag's picture before), at each resolution and right to left.
TEST_P(UnknownFlagsTest, AnOfflineControllersFlagsAreDrawnUnknown) {
  const Look l = GetParam();
  const std::string map = disk_test::readFile(folder / "Parameter/Modbus.ini.example");
  disk_test::writeFile(folder / "Parameter/Modbus.ini",
                       std::regex_replace(map, std::regex("Port=5020"),
                                          "Port=" + std::to_string(proof::unusedPort())));
  run({{vars::kAufloesung, Variant(l.width)}, {vars::kArabisch, Variant::boolean(l.rightToLeft)}});
  QCoreApplication::processEvents();
  const QImage shot = host->screenshot();
  ASSERT_EQ(shot.width(), l.width);
  for (int level = 1; level <= 5; ++level)
    for (const char* key : kFlagKeys)
      EXPECT_GT(unknownLook(shot, host->surface(), host->widget(key, level)), 0.5)
          << key << " " << level;
}

INSTANTIATE_TEST_SUITE_P(Resolutions, UnknownFlagsTest,
                         ::testing::Values(Look{"800", 800, false}, Look{"1024", 1024, false},
                                           Look{"1280", 1280, false},
                                           Look{"800_right_to_left", 800, true},
                                           Look{"1280_right_to_left", 1280, true}),
                         table_test::rowName);

// A flag whose reading failed is the only one drawn unknown; the operator's touch sets it, and
// from then on the key shows its picture.
TEST_F(PanelTest, OnlyTheFlagNotReadIsDrawnUnknownUntilTheOperatorSetsIt) {
  open({{runtime::hostvars::kBearbeitungErlaubt, Variant::boolean(true)}});
  host->faults().failNext("GetValue", vars::schluessel(2, 1));
  host->start();
  host->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(host->window()));
  auto unknown = [&](const char* key, int level) {
    return unknownLook(host->screenshot(), host->surface(), host->widget(key, level)) > 0.5;
  };
  for (int level = 1; level <= 5; ++level)
    for (const char* key : kFlagKeys)
      EXPECT_EQ(unknown(key, level), level == 2 && key == kFlagKeys[1]) << key << " " << level;
  touch("SchlüsselSchalter1", 2);
  EXPECT_EQ(host->control()->state().Schluessel1Freigabe(2), kTrue);
  EXPECT_FALSE(unknown("SchlüsselSchalter1", 2));
  EXPECT_EQ(host->element("SchlüsselSchalter1", 2)->pictureShown(),
            (folder / "Orlenta/Bilder/Schloss_1280.gif").string());
}

TEST_F(PanelTest, ServiceBackgroundInPlaceOfTheFrame) {
  run({{vars::kHintergrundgrafik, Variant(int16_t{1})},
       {vars::kAufloesung, Variant(int16_t{800})}});
  EXPECT_EQ(host->surfaceState().picture, (folder / "Standard/service_800.bmp").string());
  // The picture takes the frame's place, so no figures are drawn.
  EXPECT_TRUE(host->surface()->figures().empty());
  EXPECT_TRUE(host->messages().empty());
  const QImage shot = host->screenshot();
  const QImage service((folder / "Standard/service_800.bmp").string().c_str());
  EXPECT_EQ(shot.pixelColor(400, 450), service.pixelColor(400, 450));
}

TEST_F(PanelTest, FiguresDrawnWithoutPersistentDrawingAreLostAtTheNextRepaint) {
  run();
  // Lets outstanding paints finish, so that the count below holds just the frame's own figures.
  QCoreApplication::processEvents();
  const size_t frame = host->surface()->figures().size();
  EXPECT_EQ(frame, 6u);
  Variant x1(int16_t{0}), y1(int16_t{7500}), x2(int16_t{3000});
  int16_t y2 = 9000;
  host->control()->Rahmen(x1, y1, x2, y2);
  EXPECT_EQ(host->surface()->figures().size(), frame + 6);
  // repaint draws at once, where update would wait for the event loop, so each call is exactly one
  // paint.
  host->surface()->repaint();  // shows them
  host->surface()->repaint();  // loses them
  // The count falls from 12 back to 6: the frame's own figures survive.
  EXPECT_EQ(host->surface()->figures().size(), frame);
}

}  // namespace
}  // namespace orlenta::qt::testing
