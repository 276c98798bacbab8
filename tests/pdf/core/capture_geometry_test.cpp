#include "pdf/core/capture_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace veltrane::pdf {
namespace {

// Applies m to (x, y).
std::pair<double, double> Apply(const PdfMatrix& m, double x, double y) {
  return {m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f};
}

TEST(CaptureFormMatrix, RotatedBoxesLandAtTheirLowerLeftCorner) {
  // Box [10 20 110 220] (100 wide, 200 high) for each quarter turn: the image
  // of the box must be [10 20 10+w' 20+h'] with w', h' the turned sizes.
  for (int rotation : {0, 90, 180, 270, -90, 450}) {
    const auto m = CaptureFormMatrix(rotation, 10, 20, 110, 220);
    ASSERT_TRUE(m) << rotation;
    const CapturedBox box = CapturedBoxFor(rotation, 10, 20, 110, 220);
    double min_x = 1e9, min_y = 1e9, max_x = -1e9, max_y = -1e9;
    for (auto [x, y] : {std::pair{10.0, 20.0}, {110.0, 20.0}, {10.0, 220.0}, {110.0, 220.0}}) {
      auto [u, v] = Apply(*m, x, y);
      min_x = std::min(min_x, u), max_x = std::max(max_x, u);
      min_y = std::min(min_y, v), max_y = std::max(max_y, v);
    }
    EXPECT_DOUBLE_EQ(min_x, 10) << rotation;
    EXPECT_DOUBLE_EQ(min_y, 20) << rotation;
    EXPECT_DOUBLE_EQ(max_x - min_x, box.width) << rotation;
    EXPECT_DOUBLE_EQ(max_y - min_y, box.height) << rotation;
  }
}

TEST(CaptureFormMatrix, QuarterTurnOfALetterPage) {
  EXPECT_EQ(CaptureFormMatrix(90, 0, 0, 612, 792), (PdfMatrix{0, -1, 1, 0, 0, 612}));
  EXPECT_EQ(CaptureFormMatrix(-90, 0, 0, 612, 792), CaptureFormMatrix(270, 0, 0, 612, 792));
  const CapturedBox box = CapturedBoxFor(90, 0, 0, 612, 792);
  EXPECT_EQ(box.width, 792);
  EXPECT_EQ(box.height, 612);
  EXPECT_FALSE(CaptureFormMatrix(45, 0, 0, 612, 792));
}

TEST(CapturedPlacement, HalfSizeIntoTheLowerLeftQuarter) {
  const CapturedBox box = CapturedBoxFor(0, 0, 0, 612, 792);
  EXPECT_EQ(CapturedPlacement(box, 0, 792, 306, 396), (PdfMatrix{5, 0, 0, 5, 0, 396}));
}

TEST(CapturedPlacement, OffsetBoxLandsExactlyAlsoWhenRotated) {
  const CapturedBox box = CapturedBoxFor(0, 10, 10, 620, 800);
  const double w = 305, h = 395;
  // Unrotated: the box corners map onto the rectangle (0, 0) .. (w, h).
  PdfMatrix m = CapturedPlacement(box, 0, h, w, h);
  m.a /= 10, m.d /= 10;
  auto [x0, y0] = Apply(m, 10, 10);
  auto [x1, y1] = Apply(m, 620, 800);
  EXPECT_NEAR(x0, 0, 1e-9);
  EXPECT_NEAR(y0, 0, 1e-9);
  EXPECT_NEAR(x1, w, 1e-9);
  EXPECT_NEAR(y1, h, 1e-9);
  // Rotated draws place the box exactly too: its corners land on the rectangle, turned about
  // its lower-left corner (the box does not start at 0,0 here).
  for (const int angle : {0, 90, 180, 270}) {
    const RotatedPlacement r = CapturedRotatedPlacement(box, 50, 60, w, h, angle);
    PdfMatrix s = r.scale;
    s.a /= 10, s.d /= 10;
    const auto place = [&](double x, double y) { return Apply(r.rotation, Apply(s, x, y).first, Apply(s, x, y).second); };
    auto [lx, ly] = place(10, 10);
    auto [ux, uy] = place(620, 800);
    const double a = angle * std::numbers::pi / 180;
    EXPECT_NEAR(lx, 50, 1e-9) << angle;
    EXPECT_NEAR(ly, 60, 1e-9) << angle;
    EXPECT_NEAR(ux, 50 + w * std::cos(a) - h * std::sin(a), 1e-9) << angle;
    EXPECT_NEAR(uy, 60 + w * std::sin(a) + h * std::cos(a), 1e-9) << angle;
  }
}

TEST(CapturedRotatedPlacement, QuarterTurnRotatesAboutTheCorner) {
  const CapturedBox box = CapturedBoxFor(0, 0, 0, 100, 50);
  const RotatedPlacement r = CapturedRotatedPlacement(box, 200, 300, 100, 50, 90);
  auto [x, y] = Apply(r.rotation, 100, 0);  // the box's lower-right corner
  EXPECT_NEAR(x, 200, 1e-9);
  EXPECT_NEAR(y, 400, 1e-9);
  EXPECT_EQ(r.scale, (PdfMatrix{10, 0, 0, 10, 0, 0}));
}

}  // namespace
}  // namespace veltrane::pdf
