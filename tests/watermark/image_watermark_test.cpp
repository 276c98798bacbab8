// The image watermark: where the picture goes for each layout, and drawing it on a document
// (stored once, masks, refusals), judged on the saved file.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>

#include "pdf/content/engine.h"
#include "tests/support/command_output.h"
#include "tests/support/saved_pdf.h"
#include "watermark/base64.h"
#include "watermark/image_watermark.h"
#include "watermark/watermark_list.h"

namespace veltrane::watermark {
namespace {

using testing::CommandOutput;
using testing::RunCommand;

PagePlacement Page(Rect area, int rotation) {
  PagePlacement p;
  p.area = area;
  p.effectiveRotation = rotation;
  return p;
}

TEST(ImagePlacementTest, EachLayoutAndAngle) {
  ImageWatermark w;
  const Rect area{10, 20, 400, 200};
  struct Case {
    Twmlayout layout;
    int angle;
    double x, y, width, height;  // the anchor is the picture's bottom-left corner before turning
  } cases[] = {
      // 100 x 100 pixels fitted: the area's height decides, centred across.
      {wm_fit, 0, 110, 220, 200, 200},
      // 200 x 100 turned a quarter: a 100 x 200 box, so 100 x 200 points, bottom-right anchor.
      {wm_strech, 0, 10, 220, 400, 200},
      {wm_strech, 90, 410, 220, 200, 400},
      {wm_strech, 180, 410, 20, 400, 200},
      {wm_strech, 270, 10, 20, 200, 400},
      // Origin: 50 x 30 in the middle cell.
      {wm_origin, 0, 185, 135, 50, 30},
  };
  w.imagewidth = 50, w.imageheight = 30;
  for (const Case& c : cases) {
    w.Layout = c.layout;
    const ImageDrawing d = PlaceImage(w, Page(area, c.angle), 100, 100);
    EXPECT_NEAR(d.anchor.x, c.x, 1e-9) << c.layout << " " << c.angle;
    EXPECT_NEAR(d.anchor.y, c.y, 1e-9) << c.layout << " " << c.angle;
    EXPECT_NEAR(d.width, c.width, 1e-9) << c.layout << " " << c.angle;
    EXPECT_NEAR(d.height, c.height, 1e-9) << c.layout << " " << c.angle;
  }
  // Stretched at 30 degrees: the largest turned rectangle touching the four sides, centred.
  w.Layout = wm_strech;
  const ImageDrawing d = PlaceImage(w, Page({0, 0, 400, 300}, 30), 100, 100);
  const double t = std::tan(std::numbers::pi / 6), g = (300 - 400 * t) / (1 / t - t);
  EXPECT_NEAR(d.width, (400 - g) / std::cos(std::numbers::pi / 6), 1e-9);
  EXPECT_NEAR(d.height, g / std::sin(std::numbers::pi / 6), 1e-9);
  // At 45 degrees it is fitted instead.
  EXPECT_NEAR(PlaceImage(w, Page({0, 0, 400, 300}, 45), 100, 100).width, 300 / std::round(2 * 100 * std::cos(std::numbers::pi / 4)) * 100, 1e-9);
}

class ImageWatermarkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v gs >/dev/null && command -v pdfimages >/dev/null && command -v qpdf >/dev/null") != 0)
      GTEST_SKIP() << "ghostscript, poppler-utils or qpdf missing";
  }
  std::string Picture(const std::string& device) {
    const std::string file = folder.File("picture." + device);
    EXPECT_EQ(RunCommand("gs -q -dSAFER -sDEVICE=" + device + " -g40x20 -o " + file +
                         " -c '1 0 0 setrgbcolor 0 0 20 20 rectfill showpage'").code, 0);
    return CommandOutput("cat " + file);
  }
  // Draws the watermark on a fresh three-page document; the saved file's path.
  std::string Applied(const ImageWatermark& w, bool expect = true) {
    pdf::TPDFEngine engine;
    engine.NewPages(2);
    EXPECT_EQ(w.Draw(engine, {"", {}, [this](const std::string& l) { log += l + "\n"; }}), expect);
    const std::string out = folder.File("out.pdf");
    EXPECT_EQ(engine.SaveToFile(out), 1);
    return out;
  }
  testing::TempFolder folder;
  std::string log;
};

TEST_F(ImageWatermarkTest, StoredOnceWithItsAlphaOnEveryPage) {
  ImageWatermark w;
  w.ImageSteam = EncodeBase64(Picture("pngalpha"));
  w.Layout = wm_fit;
  const std::string out = Applied(w);
  const std::string list = CommandOutput("pdfimages -list " + out);
  // Two header lines, then an image and an smask row per page, all naming the same two objects.
  EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 2 + 6) << list;
  EXPECT_EQ(CommandOutput("pdfimages -list " + out + " | awk 'NR>2 {print $2 == \"\" ? \"\" : $3, $11}' | sort -u | wc -l"), "2\n") << list;
  EXPECT_EQ(RunCommand("qpdf --check " + out + " >/dev/null").code, 0);
}

TEST_F(ImageWatermarkTest, TransparentColourAndRefusals) {
  ImageWatermark w;
  w.ImageSteam = EncodeBase64(Picture("bmp16m"));
  w.TransEnable = true;
  w.TransColor = 0xFFFFFF;
  EXPECT_NE(CommandOutput("qpdf --qdf --object-streams=disable " + Applied(w) + " - | grep -a /Mask"), "");
  w.ImageSteam.clear();
  Applied(w, false);
  w.ImageSteam = EncodeBase64("plain text");
  Applied(w, false);
  EXPECT_NE(log.find("not a picture file"), std::string::npos) << log;
}

TEST_F(ImageWatermarkTest, ListFileEntryOfTheImageKindIsApplied) {
  TWatermarkList list;
  auto entry = std::make_shared<TWaterMark>("Logo", kImageKind);
  entry->As<ImageWatermark>()->ImageSteam = EncodeBase64(Picture("jpeg"));
  list.Add(entry);
  TWatermarkList loaded;
  ASSERT_TRUE(loaded.LoadFromText(list.ToText()));
  pdf::TPDFEngine engine;
  EXPECT_TRUE(loaded.ApplyTo(engine, {}));
}

}  // namespace
}  // namespace veltrane::watermark
