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

  // Every page is captured and leaves the document; a blank page appended
  // first (at the size of the last page) keeps it from emptying.
  const int count = engine.PageCount();
  std::vector<NupPageSize> sizes;
  sizes.reserve(count);
  for (int i = 1; i <= count; ++i) {
    engine.SelectPage(i);
    sizes.push_back(RecordedPageSize(engine.PageWidth(), engine.PageHeight(), engine.PageRotation()));
  }
  // Without the blank page the last page stays (as the document cannot empty).
  const bool blank = count > 0 && engine.NewPages(1) != 0;
  std::vector<int> captured = engine.CaptureLeadingPages(blank ? count : count - 1, 12);
  captured.resize(sizes.size(), 0);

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
