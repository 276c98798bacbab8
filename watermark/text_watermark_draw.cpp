// TextWatermark::Draw: the page loop of the text watermark.
#include <cmath>
#include <numbers>
#include <set>
#include <sstream>

#include "pdf/content/engine.h"
#include "platform/code_page.h"
#include "watermark/layer_style.h"
#include "watermark/page_selection.h"
#include "watermark/placement.h"
#include "watermark/text_macros.h"
#include "watermark/text_watermark.h"

namespace veltrane::watermark {
namespace {

// Line n (1-based) of the text, empty when it has fewer lines.
std::vector<std::string> Lines(const std::string& text) {
  // Each line of the text becomes one element. getline drops the final newline, so "a\nb\n" gives
  // two lines and an empty text gives none.
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // A trailing carriage return is cut, so text with CRLF line ends splits the same way as text
    // with LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  return lines;
}

// The font of the watermark: a standard font, or a TrueType font (a subset of `used` when
// embedded); Helvetica when none could be added.
int AddFont(pdf::TPDFEngine& engine, const TextWatermark& w, const std::string& used) {
  int font = 0;
  // A StandardFont from 0 to 13 wins over fontname. Otherwise Embed chooses between a subset
  // holding only the characters of `used` and the whole TrueType font.
  if (w.StandardFont >= 0 && w.StandardFont <= 13) font = engine.AddStandardFont(w.StandardFont);
  else if (w.Embed) font = engine.AddSubsettedFontUtf8(w.fontname, 2, used);
  else font = engine.AddTrueTypeFont(w.fontname, 0);
  return font != 0 ? font : engine.AddStandardFont(4);
}

// A selected page and its text with every macro already expanded, so the font subset and the
// drawing see the same characters.
struct PageText {
  int page;
  std::string text;
};

}  // namespace

bool TextWatermark::Draw(pdf::TPDFEngine& engine, const ApplyContext& context, double dx, double dy) const {
  // The caller's origin is kept and put back at the end; all geometry below uses units 0 and
  // origin 1.
  const int origin = engine.GetOrigin();
  engine.SetMeasurementUnits(0);
  engine.SetOrigin(1);

  // Every page's text first: the subset font holds exactly the characters drawn.
  const int count = engine.PageCount();
  const std::vector<bool> selected =
      SelectPages({PageNo, PageRange, PageOnlyOdd, PageOnlyEven}, context.global, count);
  // Document and date macros are expanded once for all pages; page macros follow per page in the
  // loop.
  const std::string expanded =
      ExpandDateMacros(ExpandDocumentMacros(Text, &engine, context.filePath), DTDateMethod, DTTimeMethod,
                       DtTimeFormat, DTDateFormat);
  // With TextList each line of Text belongs to one page: page 3 draws the third line, and a page
  // past the last line gets an empty text, which is not drawn.
  const std::vector<std::string> lines = TextList ? Lines(Text) : std::vector<std::string>{};
  std::vector<PageText> pages;
  std::set<char32_t> seen;
  std::string used;
  for (int p = 1; p <= count; ++p) {
    if (!selected[static_cast<size_t>(p)]) continue;
    std::string text = TextList ? (static_cast<size_t>(p) <= lines.size() ? lines[static_cast<size_t>(p - 1)] : "")
                                : expanded;
    text = ExpandPageMacros(text, p);
    // Each character is appended to `used` once, in first-seen order: pages "AB" and "BA" give
    // "AB".
    for (char32_t c : platform::Utf8ToUtf16(text))
      if (seen.insert(c).second) platform::AppendUtf8(used, c);
    pages.push_back({p, std::move(text)});
  }

  bool ok = true;
  // With no selected page no font is added, and both passes draw nothing.
  const int font = pages.empty() ? 0 : AddFont(engine, *this, used);
  // The shadow keeps its direction relative to the text, also on turned pages: its angle counts
  // from the text's rotation on the page (the page's own rotation included).
  const auto draw_pass = [&](const TextWatermark& w, bool shadow_pass) {
    const Rgb color = SplitColor(w.fontcolor);
    const Rgb highlight_color = SplitColor(w.highlightColor);
    for (const PageText& page : pages) {
      if (engine.SelectPage(page.page) != 1) continue;
      const auto place = PlacePage(engine, {w.marTop, w.marLeft, w.marRight, w.marBottom}, w.Rotation, w.Position, context);
      if (!place) continue;  // a page without area
      engine.IsolatePageContent();
      const int layer = engine.NewLayer();
      if (layer == 0 || engine.SelectLayer(layer) != 1) continue;
      // An opaque layer needs no transparency state (and the page no resource for it).
      if (TransparencyOf(w.Opacity) != 0) engine.SetTransparency(TransparencyOf(w.Opacity));
      engine.SelectFont(font);
      engine.SetTextSize(std::abs(w.fontsize));
      engine.SetTextColor(color.red, color.green, color.blue);
      double offset_x = dx, offset_y = dy;
      if (shadow_pass) {
        // The page-relative angle is the shadow angle minus the text's rotation. shadowangle 45 on
        // rotation 90 gives -45 degrees, so with dx and dy zero, distance 10 shifts by about +7.07
        // and -7.07, which are rounded to 7 and -7 below.
        const double a = (static_cast<double>(shadowangle) - place->effectiveRotation) * std::numbers::pi / 180.0;
        offset_x += shadowdistance * std::cos(a);
        offset_y += shadowdistance * std::sin(a);
      }
      Rect area = place->area;
      area.left += std::round(offset_x);
      area.top += std::round(offset_y);
      // Measured at the base size; the stretch layout scales from these values.
      const double tw = engine.GetTextWidthUtf8(page.text), th = engine.GetTextHeight();
      if (w.highlight) {
        engine.SetTextHighlightColor(highlight_color.red, highlight_color.green, highlight_color.blue);
        engine.SetTextHighlight(1);
      }
      const int angle = place->effectiveRotation;
      // reference is used as the offset from the box's corner to the point where the rotated text
      // is drawn.
      const RotatedBox box = RotateBox(tw, th, angle, true);
      // The link covers the whole page unless a single copy was drawn; tiled and empty texts keep
      // this rectangle.
      Rect link{0, 0, engine.PageWidth(), engine.PageHeight()};
      const bool drawable = !page.text.empty() && tw > 0 && th > 0;
      if (drawable && w.Layout == wm_strech) {
        // Stretch scales the font so the rotated box fits the area, then places the scaled
        // reference from the fit's corner.
        const Fit fit = FitIntoArea(area, box.width, box.height);
        const double size = engine.GetTextSize();
        engine.SetTextSize(size * fit.scale);
        const Point at{fit.corner.x + box.reference.x * fit.scale, fit.corner.y + box.reference.y * fit.scale};
        if (w.IsTile) {
          // Stretched tiles repeat at the area's size plus the gaps Tilew and Tileh.
          const Rect tile{area.left, area.top, area.width + w.Tilew, area.height + w.Tileh};
          for (const Point& off : TileOffsets(tile, engine.PageWidth(), engine.PageHeight()))
            engine.DrawRotatedTextUtf8(at.x + off.x, at.y + off.y, angle, page.text);
        } else {
          engine.DrawRotatedTextUtf8(at.x, at.y, angle, page.text);
          link = {fit.corner.x, fit.corner.y, box.width * fit.scale, box.height * fit.scale};
        }
        engine.SetTextSize(size);
      } else if (drawable && w.IsTile) {
        // Without stretch, the tile step is the text's own box plus the gaps.
        const Rect tile{area.left, area.top, box.width + w.Tilew, box.height + w.Tileh};
        for (const Point& off : TileOffsets(tile, engine.PageWidth(), engine.PageHeight()))
          engine.DrawRotatedTextUtf8(area.left + box.reference.x + off.x, area.top + box.reference.y + off.y, angle,
                                     page.text);
      } else if (drawable) {
        // The box goes into the cell of the area that effectivePosition names.
        const Point corner = GridCell(area, place->effectivePosition, box.width, box.height);
        engine.DrawRotatedTextUtf8(corner.x + box.reference.x, corner.y + box.reference.y, angle, page.text);
        link = {corner.x, corner.y, box.width, box.height};
      }
      if (w.highlight) engine.SetTextHighlight(0);
      // A refused link makes the result false, but the page stays drawn and the loop goes on.
      if (w.LinkAdd && !w.AddLinks(engine, page.page, link.left, link.top, link.width, link.height)) ok = false;
      engine.EncapsulateLayer();
      if (w.IsBackground) engine.MoveLayer(layer, 1);
    }
  };

  // The shadow pass runs first, so its layers are made before the text's layers on each page.
  if (Shadowuse && !pages.empty()) {
    // The shadow is a copy drawn first, without a link; the settings themselves stay as they are.
    TextWatermark shadow;
    shadow.Assign(*this);
    shadow.Opacity = Shadowopacity;
    shadow.fontcolor = shadowColor;
    shadow.LinkAdd = false;
    draw_pass(shadow, true);
  }
  draw_pass(*this, false);
  engine.SetOrigin(origin);
  return ok;
}

}  // namespace veltrane::watermark
