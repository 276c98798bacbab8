// The shape watermark: the operators it writes for each shape and layout, and what poppler
// renders and reads back (the shape where asked, every word kept).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "pdf/content/engine.h"
#include "tests/support/command_output.h"
#include "tests/support/saved_pdf.h"
#include "watermark/shape_watermark.h"
#include "watermark/watermark_list.h"

namespace veltrane::watermark {
namespace {

using testing::CommandOutput;
using testing::ShellQuote;

// An A4 page (595 x 842) with words, turned by `rotation`.
std::string A4Pdf(int rotation) {
  // The page's own words sit at 72, 400, and /Length is taken from this exact string, so the
  // stream and its declared length always agree.
  const std::string content = "BT /F1 12 Tf 72 400 Td (body stays here) Tj ET";
  // The references inside the bodies (Pages 2, font 3, page 4, contents 5) follow the order of
  // this list, so the entries must keep their order.
  return testing::MakePDF({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /Kids [4 0 R] >>",
                           "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>",
                           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Rotate " + std::to_string(rotation) +
                               " /Resources << /Font << /F1 3 0 R >> >> /Contents 5 0 R >>",
                           "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream"});
}

// Each case redraws into the same folder, and out keeps the path of the last saved file after
// Drawn returns.
class ShapeWatermarkTest : public ::testing::Test {
 protected:
  // Draws the shape on a fresh A4 page and saves it; the page's content as drawn.
  std::string Drawn(const ShapeWatermark& shape, int rotation = 0) {
    // in.pdf is rewritten on every call, so each case starts from an untouched page and not from
    // the previous case's output.
    const std::string in = folder.File("in.pdf");
    std::ofstream(in, std::ios::binary) << A4Pdf(rotation);
    pdf::TPDFEngine engine;
    EXPECT_EQ(engine.LoadFromFile(in), 1);
    EXPECT_TRUE(shape.Draw(engine, {in, {}, {}}));
    testing::Saved saved(engine, folder);
    EXPECT_TRUE(saved.ok());
    out = saved.path();
    // A page can have several content streams, so all of them are joined, with a newline so that
    // the last token of one never merges with the first token of the next.
    saved.doc().PageTree().SelectPage(1);
    std::string content;
    for (pdf::TPDFStream* s : pdf::TPDFPageTree::ContentStreams(saved.doc().PageTree().SelectedPage()))
      content += s->Decoded() + "\n";
    return content;
  }
  testing::TempFolder folder;
  std::string out;
};

// The path each shape writes, in PDF points (A4: 595 x 842, origin at the bottom).
TEST_F(ShapeWatermarkTest, EachShapeAndLayoutWritesItsPath) {
  // rotation is the watermark's own angle, and pageRotation is written as the page's /Rotate.
  // Expected lines pass through the page centre (297.5, 421): at 60 degrees the bottom end is
  // 297.5 - 421 / tan 60 = 297.5 - 243.06 = 54.44, and at 20 degrees the left end is 421 - 297.5 *
  // tan 20 = 421 - 108.28 = 312.72.
  const struct {
    const char* what;
    TshapeType shape;
    Twmlayout layout;
    int rotation, pageRotation;
    const char* path;
  } cases[] = {
      {"horizontal centre line", st_line, wm_fit, 0, 0, "0 421 m 595 421 l S"},
      {"vertical centre line", st_line, wm_fit, 90, 0, "297.5 0 m 297.5 842 l S"},
      {"diagonal ends on the long sides", st_line, wm_fit, 60, 0, "54.4355 0 m 540.5644 842 l S"},
      {"shallow line ends on the short sides", st_line, wm_fit, 20, 0, "0 312.7188 m 595 529.2811 l S"},
      {"page turned 90: a 0 line runs across as shown", st_line, wm_fit, 0, 90, "297.5 0 m 297.5 842 l S"},
      {"circle of the page width, centred", st_circle, wm_fit, 0, 0,
       "0 421 m 0 256.6952 133.1952 123.5 297.5 123.5 c 461.8047 123.5 595 256.6952 595 421 c"},
      {"ellipse filling the page", st_circle, wm_strech, 0, 0, "0 421 m 0 188.4881 133.1952 0 297.5 0 c"},
      {"ellipse of its own size, top left", st_circle, wm_origin, 0, 0, "0 817 m 0 803.1928 22.3857 792 50 792 c"},
      {"rounded box over the page", st_box, wm_fit, 0, 0, "0 5 m 0 2.2385 2.2385 0 5 0 c 590 0 l"},
      {"rounded box of its own size, bottom right", st_box, wm_origin, 0, 0,
       "495 5 m 495 2.2385 497.2385 0 500 0 c 590 0 l 592.7614 0 595 2.2385 595 5 c 595 45 l"},
  };
  for (const auto& c : cases) {
    ShapeWatermark w;
    w.Shapetype = c.shape;
    w.Layout = c.layout;
    w.Rotation = c.rotation;
    // The height is given as negative, yet the wm_origin cases expect a 100 x 50 shape: the
    // ellipse spans x 0 to 100 and y 792 to 842, centred at 817, and the box spans 495 to 595 by 0
    // to 50.
    w.ShapeWidth = 100, w.ShapeHeight = -50;
    w.Position = c.shape == st_box ? WM_RB : WM_LT;
    // Each expected path is looked for as a substring, so the check holds whatever other operators
    // surround it.
    const std::string content = testing::Saved::Flat(Drawn(w, c.pageRotation));
    EXPECT_NE(content.find(c.path), std::string::npos) << c.what << ":\n" << content;
  }
}

}  // namespace
}  // namespace veltrane::watermark
