// The screen as the operator sees it, at each resolution.

#include "base/variable_names.h"
#include "hosts/qt/tests/panel_fixture.h"
#include "model/appearance.h"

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
                         [](const auto& info) { return std::string(info.param.name); });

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
