/*
 * Checks the content-stream text that TPDFPainter hands to its copy-back sink: number formatting,
 * which line, fill and text state a drawing call writes before its path, and rotated, aligned,
 * highlighted and kerned text. Each draw hands over the whole buffer, so the tests keep the
 * earlier length of r.last and compare only what was added after it. State written once is left
 * out of later calls until a setter or MarkAllPending marks it pending again.
 */
#include "pdf/content/painter.h"

#include <gtest/gtest.h>

#include "pdf/content/painter_number.h"

namespace veltrane::pdf {
namespace {

TEST(PainterNumber, CutNotRoundedAndNeverExponent) {
  struct Case { double v; int precision; const char* text; } cases[] = {
      {28.3464566929, 4, "28.3464"}, {612, 4, "612"}, {-0.5, 4, "-0.5"}, {0.00001, 4, "0"},
      {0.0001, 4, "0.0001"}, {0.99999, 4, "0.9999"}, {-0.00003, 4, "0"}, {1e15, 4, "0"},
      {999999999999999, 4, "999999999999999"}, {6.123233995736766e-17, 8, "0"},
      {2.5, 0, "2"}, {1.23456789, 2, "1.23"}, {-1, 8, "-1"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatContentNumber(c.v, c.precision), c.text) << c.v;
  std::string s;
  AppendContentNumber(s, 1.5, 4);
  EXPECT_EQ(s, "1.5 ");
}

// Each sink call replaces last with the text handed over and counts it. The lambda keeps this, so
// the Recorder must outlive the painter that uses it.
struct Recorder {
  std::string last;
  int copies = 0;
  TPDFPainter::CopyBack Sink() {
    return [this](const std::string& s) { last = s; ++copies; };
  }
};

FontMeasure Helvetica() {
  FontMeasure f;
  f.resource_name = "QQAPF0123abcd";
  f.first_code = 32;
  f.last_code = 126;
  f.widths.assign(95, 500);
  f.widths['A' - 32] = 667;
  f.widths['V' - 32] = 667;
  f.widths[0] = 278;
  // The second and fourth entries set the text height: at size 10, (931 + 225) / 1000 * 10 =
  // 11.56, and the bottom of -225 puts the highlight box at y -2.25.
  f.bbox = {-166, 931, 1000, -225};
  return f;
}

TEST(Painter, BoxOnFreshLayerWritesFullPathState) {
  Recorder r;
  TPDFPainter p(r.Sink());
  // The y given is the top, so a box 20 high at 100 goes out as 10 80 50 20 re.
  p.DrawBox(10, 100, 50, 20, 0);
  EXPECT_EQ(r.last, "0 0 0 RG\n1 1 1 rg\n1 w\n[] 0 d\n10 80 50 20 re\nS\n");
  // Nothing is pending any more, so a second box writes only its path; fill and both variants.
  p.DrawBox(0, 10, 5, 5, 1);
  p.DrawBox(0, 10, 5, 5, 2);
  p.DrawBox(0, 10, 5, 5, 7);
  EXPECT_EQ(r.last.substr(r.last.find("S\n") + 2), "0 5 5 5 re\nf\n0 5 5 5 re\nB\n0 5 5 5 re\n");
  EXPECT_EQ(r.copies, 4);
}

TEST(Painter, DashAndLineWriteOnlyStrokeState) {
  Recorder r;
  TPDFPainter p(r.Sink());
  p.SetLineDash(3, 3);
  p.DrawLine(0, 0, 10, 10);
  EXPECT_EQ(r.last, "0 0 0 RG\n1 w\n[ 3 3 ] 0 d\n0 0 m 10 10 l S\n");
  p.SetLineDash(0, 3);
  p.SetLineWidth(2.5);
  // Colour parts are held to 0..1, so 2 and -1 come out as 1 and 0. A width of 2.5 also writes cap
  // and join.
  p.SetLineColor(2, -1, 0.25);
  p.DrawLine(1, 1, 2, 2);
  EXPECT_EQ(r.last.substr(r.last.find("l S\n") + 4), "1 0 0.25 RG\n2.5 w 0 J 0 j\n[] 0 d\n1 1 m 2 2 l S\n");
  // The line left the fill colour pending: the next box writes it.
  p.DrawBox(0, 1, 1, 1, 1);
  EXPECT_NE(r.last.find("l S\n1 1 1 rg\n0 0 1 1 re\nf\n"), std::string::npos);
}

TEST(Painter, RoundedBoxAndEllipsePaths) {
  Recorder r;
  TPDFPainter p(r.Sink());
  p.DrawBox(0, 1, 1, 1, 0);  // clears every path flag
  std::string before = r.last;
  p.DrawRoundedBox(0, 100, 200, 100, 10, 2);
  EXPECT_EQ(r.last.substr(before.size()),
            "0 0 0 RG\n1 1 1 rg\n1 w\n"
            "0 10 m\n0 4.4771 4.4771 0 10 0 c\n190 0 l\n195.5228 0 200 4.4771 200 10 c\n200 90 l\n"
            "200 95.5228 195.5228 100 190 100 c\n10 100 l\n4.4771 100 0 95.5228 0 90 c\n0 10 l\nB\n");
  before = r.last;
  p.DrawEllipse(50, 50, 20, 10, 1);
  EXPECT_EQ(r.last.substr(before.size()),
            "40 50 m\n40 47.2385 44.4771 45 50 45 c\n55.5228 45 60 47.2385 60 50 c\n"
            "60 52.7614 55.5228 55 50 55 c\n44.4771 55 40 52.7614 40 50 c\nf\n");
}

TEST(Painter, RotatedTextOnFreshLayer) {
  Recorder r;
  TPDFPainter p(r.Sink());
  FontMeasure font = Helvetica();
  p.SetFont(&font, 12);
  p.DrawRotatedText(100, 200, 90, "A");
  // At 90 degrees the cm carries cos, sin, -sin, cos and the point. After ET the rotation is
  // undone first and then the move, which returns later drawing to page space.
  EXPECT_EQ(r.last,
            "0 1 -1 0 100 200 cm\n0 Tr\n/QQAPF0123abcd 12 Tf\n0 0 0 rg\n100 Tz\n0 Ts\n0 Tw 0 Tc\n"
            "BT\n1 0 0 1 0 0 Tm\n(A)Tj\nET\n0 -1 1 0 0 0 cm\n1 0 0 1 -100 -200 cm\n");
  EXPECT_EQ(p.Precision(), 4);
  // A second call starts its own text object: the "cm" lines lie between them.
  size_t before = r.last.size();
  p.DrawRotatedText(0, 0, 0, "(x)\\");
  EXPECT_EQ(r.last.substr(before), "1 0 0 1 0 0 cm\nBT\n1 0 0 1 0 0 Tm\n(\\(x\\)\\\\)Tj\nET\n1 0 0 1 0 0 cm\n1 0 0 1 0 0 cm\n");
}

TEST(Painter, TextAlignmentHighlightAndKerning) {
  Recorder r;
  TPDFPainter p(r.Sink());
  FontMeasure font = Helvetica();
  font.kerning[('A' << 16) | 'V'] = 80;
  p.SetFont(&font, 10);
  EXPECT_DOUBLE_EQ(p.TextWidth("AV"), 13.34);
  EXPECT_DOUBLE_EQ(p.TextHeight(), 11.56);
  p.SetTextAlignment(2);
  p.SetTextHighlight(1);
  p.SetTextHighlightColor(1, 1, 0);
  p.SetKerning(true);
  // Alignment 2 ends the text at x: three glyphs of 667 at size 10 are 20.01 wide, so Tm starts at
  // -20.01. Kerning splits the TJ array only where the pair table has an entry, so 80 sits between
  // A and V while VA stays joined.
  p.DrawRotatedText(0, 0, 0, "AVA");
  const std::string& s = r.last;
  // Highlight box: left x - 0.5, width w + 1, top at the bounding box top, then the text.
  EXPECT_NE(s.find("1 1 0 rg\n1 w\n[] 0 d\n-20.51 -2.25 21.01 11.56 re\nf\n"), std::string::npos) << s;
  EXPECT_NE(s.find("0 0 0 rg\n100 Tz\n0 Ts\n0 Tw 0 Tc\nBT\n1 0 0 1 -20.01 0 Tm\n[\n(A)\n80 (VA)] TJ\nET\n"),
            std::string::npos) << s;
}

TEST(Painter, EncapsulatedLoadAndPendingRules) {
  Recorder r;
  TPDFPainter p(r.Sink());
  // Empty or blank text loads as an empty buffer. Any other text gets a trailing space, so the
  // next operator starts apart from it.
  p.Load("");
  EXPECT_EQ(p.Buffer(), "");
  p.Load(" ");
  EXPECT_EQ(p.Buffer(), "");
  p.Load("q 1 0 0 RG Q");
  EXPECT_EQ(p.Buffer(), "q 1 0 0 RG Q ");
  p.DrawBox(0, 1, 1, 1, 0);
  p.MarkAllPending();
  size_t before = r.last.size();
  p.DrawBox(0, 1, 1, 1, 0);
  EXPECT_EQ(r.last.substr(before), "0 0 0 RG\n1 1 1 rg\n1 w\n[] 0 d\n0 0 1 1 re\nS\n");
  // Setting the text colour marks the fill colour pending again (same PDF colour).
  p.SetTextColor(0.2, 0.4, 0.6);
  before = r.last.size();
  p.DrawBox(0, 1, 1, 1, 1);
  EXPECT_EQ(r.last.substr(before), "1 1 1 rg\n0 0 1 1 re\nf\n");
}

}  // namespace
}  // namespace veltrane::pdf
