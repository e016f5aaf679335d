#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "control/shell/orlenta.h"
#include "hosts/memory/memory_platform.h"

namespace orlenta {
namespace {

constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kGrey = 0x808080;

struct Figure {
  bool rectangle;
  float x1, y1, x2, y2;
  int32_t colour;
  bool operator==(const Figure&) const = default;
};

void PrintTo(const Figure& f, std::ostream* os) {
  *os << (f.rectangle ? "rect " : "line ") << f.x1 << "," << f.y1 << " " << f.x2 << "," << f.y2
      << " #" << std::hex << f.colour;
}

class FrameTest : public ::testing::Test {
 protected:
  std::vector<Figure> figures() {
    std::vector<Figure> out;
    for (const auto& f : site->surface.figures)
      out.push_back({f.rectangle, f.x1, f.y1, f.x2, f.y2, f.colour});
    return out;
  }
  void rahmen(Variant x1, Variant y1, Variant x2, int16_t y2) { ctl.Rahmen(x1, y1, x2, y2); }
  std::vector<std::string> reportTexts() { return mp.reportTexts(); }

  memory::MemoryPlatform mp;
  Context ctx{mp.platform()};
  std::unique_ptr<memory::MemorySite> site = mp.createSite();
  Orlenta ctl{ctx, site->container()};
};

const std::string kRahmenReport = "###U:### ###B:false### ###F:0###Rahmen";

// The screen frame at the design resolution: light rows 2235 and 2250, dark rows 13680 and
// 13695, light columns 0 and 15, dark columns 19185 and 19170, in this order.
const std::vector<Figure> kScreenFrame{
    {true, 0, 2235, 19200, 2250, kWhite},      {true, 0, 13680, 19200, 13695, kGrey},
    {false, 0, 2235, 0, 13695, kWhite},        {false, 15, 2235, 15, 13680, kWhite},
    {false, 19185, 2250, 19185, 13695, kGrey}, {false, 19170, 2265, 19170, 13695, kGrey},
};

TEST_F(FrameTest, ScreenFrameAtTheDesignResolution) {
  Variant x1 = int16_t{0};
  Variant y1 = int16_t{2235};
  Variant x2 = int16_t{19200};
  int16_t y2 = 13695;
  ctl.Rahmen(x1, y1, x2, y2);
  EXPECT_EQ(figures(), kScreenFrame);
  EXPECT_TRUE(mp.reports().empty());
  // By reference, and left as they were.
  EXPECT_EQ(x1, Variant(int16_t{0}));
  EXPECT_EQ(y1, Variant(int16_t{2235}));
  EXPECT_EQ(x2, Variant(int16_t{19200}));
  EXPECT_EQ(y2, 13695);
}

// x1, y1 and x2 may be of any type that holds a number; each draws the same frame.
TEST_F(FrameTest, CoordinatesOfAnyNumericType) {
  const std::vector<std::vector<Variant>> rows{
      {int32_t{0}, int32_t{2235}, int32_t{19200}},
      {0.0f, 2235.0f, 19200.0f},
      {0.0, 2235.0, 19200.0},
      {Variant(), Variant(Variant::Currency{22350000}), Variant(Variant::Currency{192000000})},
      {Variant("0"), Variant(" 2235 "), Variant("19200")},
      {Variant(Variant::Boolean{kFalse}), int16_t{2235}, Variant(Variant::Date{19200})},
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& row = rows[i];
    site->surface.figures.clear();
    rahmen(row[0], row[1], row[2], 13695);
    EXPECT_EQ(figures(), kScreenFrame);
  }
  EXPECT_TRUE(mp.reports().empty());
}

// Sums and differences are formed in the argument's own type: an Integer overflows at 16
// bits, a Long or a Single does not. Only the figures that need the failing sum are lost.
TEST_F(FrameTest, ArithmeticInTheArgumentsOwnType) {
  struct Row {
    const char* name;
    Variant x1, y1, x2;
    std::vector<int> drawn;  // the steps 1 to 6 still drawn
  };
  const std::vector<Row> rows{
      {"Integer x1 + 15", int16_t{32760}, int16_t{0}, int16_t{100}, {1, 2, 3, 5, 6}},
      {"Long x1 + 15", int32_t{32760}, int16_t{0}, int16_t{100}, {1, 2, 3, 4, 5, 6}},
      {"Integer y1 + 15", int16_t{0}, int16_t{32760}, int16_t{100}, {2, 3, 4}},
      {"Single y1 + 15", int16_t{0}, 32760.0f, int16_t{100}, {1, 2, 3, 4, 5, 6}},
      {"Integer x2 - 30", int16_t{0}, int16_t{0}, int16_t{-32740}, {1, 2, 3, 4, 5}},
      {"Null x1", Variant::null(), int16_t{0}, int16_t{100}, {5, 6}},
      {"text x2", int16_t{0}, int16_t{0}, Variant("wide"), {3, 4}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    site->surface.figures.clear();
    mp.reports().clear();
    rahmen(row.x1, row.y1, row.x2, 1000);
    ASSERT_EQ(figures().size(), row.drawn.size());
    EXPECT_EQ(mp.reports().size(), 6 - row.drawn.size());
    for (const memory::Report& r : mp.reports()) EXPECT_EQ(r.text, kRahmenReport);
  }
}

TEST_F(FrameTest, SixteenBitBottomEdge) {
  rahmen(int16_t{0}, int16_t{-32768}, int16_t{100}, -32753);
  EXPECT_EQ(figures().size(), 6u);
  EXPECT_TRUE(mp.reports().empty());

  // y2 - 15 leaves 16 bits: the dark bottom band and the inner light column fail.
  site->surface.figures.clear();
  rahmen(int16_t{0}, int16_t{-32768}, int16_t{100}, -32754);
  const std::vector<Figure> drawn = figures();
  ASSERT_EQ(drawn.size(), 4u);
  EXPECT_EQ(drawn[0], (Figure{true, 0, -32768, 100, -32753, kWhite}));
  EXPECT_EQ(drawn[1], (Figure{false, 0, -32768, 0, -32754, kWhite}));
  EXPECT_EQ(drawn[2].x1, 85);
  EXPECT_EQ(drawn[3].x1, 70);
  ASSERT_EQ(mp.reports().size(), 2u);
  EXPECT_EQ(mp.reports()[0].number, err::kOverflow);
  EXPECT_EQ(reportTexts(), std::vector<std::string>(2, kRahmenReport));
}

TEST_F(FrameTest, AFailingFigureCostsOnlyItself) {
  mp.faults.failNext("surface.rectangle");
  mp.faults.failNext("surface.line");
  rahmen(int16_t{0}, int16_t{2235}, int16_t{19200}, 13695);
  const std::vector<Figure> expected{kScreenFrame[1], kScreenFrame[3], kScreenFrame[4],
                                     kScreenFrame[5]};
  EXPECT_EQ(figures(), expected);
  EXPECT_EQ(reportTexts(), std::vector<std::string>(2, kRahmenReport));
}

// ---- resize ----

TEST_F(FrameTest, ResizeKeepsTheScaledDesignSize) {
  struct Row {
    float faktorX, faktorY, width, height;
  };
  for (const Row& r : {Row{0.8f, 0.75f, 15360, 11520}, Row{1, 1, 19200, 15360}}) {
    ctx.resolution.FaktorX = r.faktorX;
    ctx.resolution.FaktorY = r.faktorY;
    // The container asks for another size; the control takes its own back at once.
    site->surface.width = 4000;
    site->surface.height = 30000;
    ctl.Resize();
    EXPECT_EQ(site->surface.width, r.width);
    EXPECT_EQ(site->surface.height, r.height);
    ctl.Resize();
    EXPECT_EQ(site->surface.width, r.width);
  }
  EXPECT_TRUE(mp.reports().empty());
}

TEST_F(FrameTest, AFailingSizeStepLeavesTheOther) {
  ctx.resolution.FaktorX = 0.8f;
  ctx.resolution.FaktorY = 3e38f;  // 15360 x FaktorY overflows a single float
  ctl.Resize();
  EXPECT_EQ(site->surface.width, 15360);
  EXPECT_EQ(site->surface.height, 15360);  // as before

  ctx.resolution.FaktorY = 0.75f;
  mp.faults.failNext("surface.width");
  ctl.Resize();
  EXPECT_EQ(site->surface.height, 11520);
  ASSERT_EQ(mp.reports().size(), 2u);
  EXPECT_EQ(mp.reports()[0].number, err::kOverflow);
  EXPECT_EQ(mp.reports()[1].text, "###U:### ###B:false### ###F:0###UserControl_Resize");
}

}  // namespace
}  // namespace orlenta
