// TPageNumber::Stamp: the page loop over the engine.
#include <cmath>

#include "pdf/content/engine.h"
#include "postprocess/page_number.h"
#include "postprocess/page_number_position.h"

namespace veltrane::postprocess {

// Returns before adding any font when numbering is off or the number type is 0. texts[p - first]
// is page p's text, so PageTexts must return one entry for each page from first to last.
void TPageNumber::Stamp(pdf::TPDFEngine& engine) const {
  if (!Enabled || NumberType == 0) return;
  const std::vector<std::string> texts = PageTexts(engine.PageCount());
  auto [first, last] = PageRange(engine.PageCount());

  int font_id = 0;
  // StandardFont 0 to 13 selects a built-in font. Otherwise the chosen Font is subsetted once with
  // every page's text joined, so one subset covers all pages.
  const bool standard = StandardFont >= 0 && StandardFont <= 13;
  if (standard) {
    font_id = engine.AddStandardFont(StandardFont);
  } else if (Font) {
    std::string all;
    for (const auto& t : texts) all += t;
    font_id = engine.AddSubsettedFontUtf8(Font->name, 1, all);
  }
  // If no font was added (id 0), standard font 4 is used instead.
  if (font_id == 0) font_id = engine.AddStandardFont(4);
  // Font's size is used only when a non-standard Font was requested; fabs turns a negative size
  // positive. With a standard font, FontSize applies even when Font is set.
  const double size = !standard && Font ? std::fabs(Font->size) : FontSize;

  engine.SetMeasurementUnits(2);
  engine.IndexPages();
  // Red sits in the low byte: 0x336699 gives red 0x99/255 = 0.6, green 0x66/255 = 0.4, blue
  // 0x33/255 = 0.2.
  const double red = (Color & 0xFF) / 255.0, green = ((Color >> 8) & 0xFF) / 255.0,
               blue = ((Color >> 16) & 0xFF) / 255.0;
  for (int p = first; p <= last; ++p) {
    const std::string& text = texts[static_cast<size_t>(p - first)];
    engine.SelectPage(p);
    engine.IsolatePageContent();
    engine.SelectFont(font_id);
    engine.SetTextSize(size);
    engine.SetTextColor(red, green, blue);
    // Measured after this page's font and size are set, because the width depends on both and on
    // this page's text.
    const double tw = engine.GetTextWidthUtf8(text);
    const double th = engine.GetTextHeight();
    // The origin is set before the page box is read, so the edges and the baseline are in the
    // top-left coordinates NumberBaseline expects.
    engine.SetOrigin(1);
    PageBoxEdges box;
    box.left = engine.GetPageBox(2, 0);
    box.top = engine.GetPageBox(2, 1);
    box.width = engine.GetPageBox(2, 2);
    box.height = engine.GetPageBox(2, 3);
    box.right = engine.GetPageBox(2, 4);
    box.bottom = engine.GetPageBox(2, 5);
    // A Rotate of -90 or 450 turns the page as 270 or 90 do.
    const int rotation = ((engine.PageRotation() % 360) + 360) % 360;
    NumberPoint at = NumberBaseline(rotation, Position, box, tw, th, HorizontalMargin, VerticalMargin);
    engine.DrawRotatedTextUtf8(at.x, at.y, rotation, text);
  }
}

}  // namespace veltrane::postprocess
