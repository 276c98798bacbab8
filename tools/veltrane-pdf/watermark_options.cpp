/*
 * Parses the options of PDF-page and shape watermarks, one option and its value at a time.
 * TakeCommonOption handles the pages, opacity, position and margins that these kinds share, and
 * returns false for anything else. TakePdfOption and TakeShapeOption therefore call it first and
 * only then test their own options, returning an empty string on success or the message for the
 * first bad value or unknown option. A PDF-page watermark keeps a single PageRange that both
 * --pages and --pdf-pages write, so the two are checked to agree in whichever order they come.
 */
#include "watermark_options.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "option_values.h"
#include "watermark/base64.h"

namespace veltrane::tool {

using watermark::PdfWatermark;
using watermark::ShapeWatermark;

const char* const kPdfShapeUsage =
    "  --pdf FILE         stamp the pages of this PDF file in turn (1, 2, 1, 2, ... for two pages);\n"
    "                     layout fit (default), stretch or origin with --size W,H in points\n"
    "  --pdf-pages RANGE  only these pages of it, e.g. \"2\" or \"1,3\"; in a PDF-page watermark this\n"
    "                     is the same range as --pages (give one, or both alike)\n"
    "  --shape KIND       line, box (rounded corners) or circle, over the margin area (layout fit or\n"
    "                     stretch) or at --size W,H in points in its --position (layout origin);\n"
    "                     fit draws a circle, stretch an ellipse; --rotation turns lines only\n"
    "  --line-color RRGGBB outline colour (default 0000FF)\n"
    "  --line-width PT    outline width (default 2)\n"
    "  --dash STYLE       solid (default), short (2 on 2 off), medium (2 on 4), long (2 on 6)\n"
    "  --fill RRGGBB      fill boxes and circles with this colour\n"
    "  --radius PT        corner radius of a box (default 5)\n";

// Rejects empty text, trailing characters, infinity, NaN and magnitudes above 1e6; "2.5" passes,
// "2.5pt" fails at the 'p'.
bool ParseNumber(const std::string& text, double& value) {
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end != text.c_str() && *end == '\0' && std::isfinite(value) && std::fabs(value) <= 1e6;
}

// "stretch" maps to the enumerator spelled wm_strech.
std::optional<watermark::Twmlayout> ParseLayout(const std::string& text) {
  if (text == "fit") return watermark::wm_fit;
  if (text == "stretch") return watermark::wm_strech;
  if (text == "origin") return watermark::wm_origin;
  return std::nullopt;
}

// True means the option was recognised even if its value was bad, in which case `problem` holds
// the message; false leaves `problem` untouched for the caller's own options.
bool TakeCommonOption(watermark::TWatermarkSettings& w, const std::string& option, const std::string& v,
                      std::string& problem) {
  int n = 0;
  if (option == "--pages") {
    w.PageNo = true;
    w.PageRange = v;
  } else if (option == "--opacity") {
    if (!ParseInt(v, n) || n < 0 || n > 255) problem = "--opacity must be 0 to 255";
    else w.Opacity = n;
  } else if (option == "--position") {
    // The index in this table becomes the TwmPosition value, in the same order as the date
    // parser's table.
    static const char* names[] = {"LT", "LM", "LB", "MT", "MM", "MB", "RT", "RM", "RB"};
    int found = -1;
    for (int i = 0; i < 9; ++i)
      if (v == names[i]) found = i;
    if (found < 0) problem = "--position must be one of LT LM LB MT MM MB RT RM RB";
    else w.Position = static_cast<watermark::TwmPosition>(found);
  } else if (option == "--margins") {
    double m[4];
    problem = ParseMargins(v, m);
    if (problem.empty()) w.marTop = m[0], w.marLeft = m[1], w.marRight = m[2], w.marBottom = m[3];
  } else {
    return false;
  }
  return true;
}

namespace {

// W,H as two whole numbers of points.
bool ParseSize(const std::string& v, int32_t& width, int32_t& height) {
  // "200,100" gives 200 by 100; "200", "200,100,5" or any negative value fail and leave width and
  // height unchanged.
  const auto parts = SplitCommas(v);
  int w = 0, h = 0;
  if (parts.size() != 2 || !ParseInt(parts[0], w) || !ParseInt(parts[1], h) || w < 0 || h < 0 || w > 100000 ||
      h > 100000)
    return false;
  width = w, height = h;
  return true;
}

}  // namespace

std::string TakePdfOption(PdfWatermark& w, const std::string& option, const std::string& v) {
  std::string problem;
  // This runs before TakeCommonOption overwrites PageRange: once --pdf-pages has cleared allpage,
  // a --pages with a different range is refused. For example, "--pdf-pages 2 --pages 1,3" fails,
  // while "--pdf-pages 2 --pages 2" passes.
  if (option == "--pages" && !w.allpage && w.PageRange != v)
    return "--pages and --pdf-pages are one range in a PDF-page watermark; give one, or both alike";
  if (TakeCommonOption(w, option, v, problem)) return problem;
  if (option == "--pdf") {
    // The whole file is read and stored base64-encoded in the watermark; a file that opens but is
    // empty is refused too.
    std::ifstream in(v, std::ios::binary);
    if (!in.is_open()) return "--pdf: cannot open " + v;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || bytes.empty()) return "--pdf: cannot read " + v;
    w.pdfsteam = watermark::EncodeBase64(bytes);
  } else if (option == "--pdf-pages") {
    // This covers the other order: a --pages given earlier set PageNo, so a --pdf-pages that
    // follows must repeat the same range.
    if (w.PageNo && w.PageRange != v)
      return "--pages and --pdf-pages are one range in a PDF-page watermark; give one, or both alike";
    w.allpage = false;
    w.PageRange = v;
  } else if (option == "--layout") {
    const auto layout = ParseLayout(v);
    if (!layout) return "--layout must be fit, stretch or origin";
    w.Layout = *layout;
  } else if (option == "--size") {
    if (!ParseSize(v, w.pdfWidth, w.pdfheight)) return "--size wants the width and height in points: W,H";
  } else {
    return "unknown option " + option + " for a PDF-page watermark";
  }
  return "";
}

std::string TakeShapeOption(ShapeWatermark& w, const std::string& option, const std::string& v) {
  std::string problem;
  if (TakeCommonOption(w, option, v, problem)) return problem;
  int n = 0;
  double d = 0;
  int32_t color = 0;
  if (option == "--shape") {
    if (v == "line") w.Shapetype = watermark::st_line;
    else if (v == "box") w.Shapetype = watermark::st_box;
    else if (v == "circle") w.Shapetype = watermark::st_circle;
    else return "--shape must be line, box or circle";
  } else if (option == "--layout") {
    const auto layout = ParseLayout(v);
    if (!layout) return "--layout must be fit, stretch or origin";
    w.Layout = *layout;
  } else if (option == "--rotation") {
    if (!ParseInt(v, n)) return "--rotation must be whole degrees";
    // C++ keeps the sign in %, so -450 becomes -90 and 725 becomes 5.
    w.Rotation = n % 360;
  } else if (option == "--size") {
    if (!ParseSize(v, w.ShapeWidth, w.ShapeHeight)) return "--size wants the width and height in points: W,H";
  } else if (option == "--line-color" || option == "--fill") {
    if (!ParseColor(v, color)) return option + " wants RRGGBB, e.g. FF0000";
    // --fill also turns filling on, while --line-color only sets the outline colour.
    if (option == "--fill") w.Fill = true, w.FillColor = color;
    else w.LineColor = color;
  } else if (option == "--line-width") {
    if (!ParseInt(v, n) || n < 0 || n > 1000) return "--line-width must be a whole number of points from 0 to 1000";
    w.LineWeight = n;
  } else if (option == "--dash") {
    if (v == "solid") w.lineDashStyle = watermark::ds_line;
    else if (v == "short") w.lineDashStyle = watermark::ds_dd;
    else if (v == "medium") w.lineDashStyle = watermark::ds_md;
    else if (v == "long") w.lineDashStyle = watermark::ds_ld;
    else return "--dash must be solid, short, medium or long";
  } else if (option == "--radius") {
    // ParseNumber already caps the value at 1e6 points; this adds the lower bound of 0.
    if (!ParseNumber(v, d) || d < 0) return "--radius must be a number of points, 0 or more";
    w.ArcRadius = d;
  } else if (option == "--link") {
    // A link given here is always stored as a web link, with the value as its target.
    w.LinkAdd = true, w.LinkIsWeb = true, w.LinkWeb = v;
  } else {
    return "unknown option " + option + " for a shape watermark";
  }
  return "";
}

}  // namespace veltrane::tool
