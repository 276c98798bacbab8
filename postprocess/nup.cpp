#include "postprocess/nup.h"

#include <vector>

#include "pdf/content/engine.h"
#include "postprocess/nup_layout.h"

namespace veltrane::postprocess {

void LayoutPages(pdf::TPDFEngine& engine, const NupSettings& settings) {
  if (settings.pages_per_sheet <= 1) return;
  NupSpacing spacing;
  spacing.left = settings.margin_left * kPointsPerInch;
  spacing.top = settings.margin_top * kPointsPerInch;
  spacing.right = settings.margin_right * kPointsPerInch;
  spacing.bottom = settings.margin_bottom * kPointsPerInch;
  spacing.gap_x = settings.gutter_x * kPointsPerInch;
  spacing.gap_y = settings.gutter_y * kPointsPerInch;

  // Capturing takes the page out of the document, so the next page to
  // capture is always page 1; a blank page keeps the document from emptying.
  const int count = engine.PageCount();
  std::vector<NupPageSize> sizes;
  std::vector<int> captured;
  sizes.reserve(count);
  captured.reserve(count);
  for (int i = 1; i <= count; ++i) {
    if (i == count) engine.NewPages(1);
    engine.SelectPage(1);
    sizes.push_back(RecordedPageSize(engine.PageWidth(), engine.PageHeight(), engine.PageRotation()));
    captured.push_back(engine.CapturePageEx(1, 12));
  }

  const std::vector<NupSheet> sheets = PlanNupSheets(sizes, settings.pages_per_sheet, settings.across, spacing);
  const int origin = engine.GetOrigin();
  engine.SetOrigin(1);
  for (size_t s = 0; s < sheets.size(); ++s) {
    if (s == 0) {
      engine.SelectPage(1);
      engine.SetPageDimensions(sheets[s].width, sheets[s].height);
    } else {
      engine.NewPages2(1, sheets[s].width, sheets[s].height);
    }
    engine.SelectPage(engine.PageCount());
    for (const NupCell& cell : sheets[s].cells) {
      if (captured[cell.page] != 0) {
        engine.DrawCapturedPage(captured[cell.page], cell.left, cell.top, cell.width, cell.height);
      }
    }
  }
  engine.SetOrigin(origin);
}

}  // namespace veltrane::postprocess
