/*
 * Plans the n-up layout as pure geometry: NupGridFor picks the grid, RecordedPageSize gives each
 * source page the size it shows after rotation, and PlanNupSheets splits the pages into
 * consecutive groups of pages_per_sheet, one sheet per group. Each sheet is sized from its own
 * group, so sheets of one document can differ in size.
 */
#include "postprocess/nup_layout.h"

#include <algorithm>

namespace veltrane::postprocess {

// Four fixed counts get a square or two-column grid; a count below 2 keeps the default single
// cell.
NupGrid NupGridFor(int pages_per_sheet, bool across) {
  NupGrid grid;
  switch (pages_per_sheet) {
    case 4: return {2, 2};
    case 6: return {2, 3};
    case 9: return {3, 3};
    case 16: return {4, 4};
    default: break;
  }
  // 2, 3 and any other count form one row (across) or one column (down).
  // Other even counts get the same strip instead of a single cell, which
  // would silently drop all but the first page of every sheet.
  if (pages_per_sheet >= 2) {
    grid = across ? NupGrid{pages_per_sheet, 1} : NupGrid{1, pages_per_sheet};
  }
  return grid;
}

NupPageSize RecordedPageSize(double width, double height, int rotation) {
  // The remainder is brought into 0..359 first, so -90 becomes 270 and, like 90, swaps width and
  // height.
  int turned = rotation % 360;
  if (turned < 0) turned += 360;
  if ((turned / 90) % 2 == 1) return {height, width};
  return {width, height};
}

std::vector<NupSheet> PlanNupSheets(const std::vector<NupPageSize>& pages, int pages_per_sheet,
                                    bool across, const NupSpacing& spacing) {
  std::vector<NupSheet> sheets;
  if (pages_per_sheet <= 1 || pages.empty()) return sheets;
  const NupGrid grid = NupGridFor(pages_per_sheet, across);
  const int n = static_cast<int>(pages.size());
  // Rounded-up division: 5 pages at 4 per sheet give 2 sheets, the second holding only page index
  // 4.
  const int sheet_count = (n + pages_per_sheet - 1) / pages_per_sheet;
  sheets.reserve(sheet_count);
  for (int s = 0; s < sheet_count; ++s) {
    const int first = s * pages_per_sheet;
    const int last = std::min(first + pages_per_sheet, n);  // exclusive
    double cell_width = 0, cell_height = 0;
    for (int i = first; i < last; ++i) {
      cell_width = std::max(cell_width, pages[i].width);
      cell_height = std::max(cell_height, pages[i].height);
    }
    NupSheet sheet;
    // Every column is as wide as the group's widest page: 2 columns of 612 with margins of 36 and
    // a gap of 18 give 36+36+1224+18 = 1314.
    sheet.width = spacing.left + spacing.right + grid.columns * cell_width +
                  (grid.columns - 1) * spacing.gap_x;
    sheet.height = spacing.top + spacing.bottom + grid.rows * cell_height +
                   (grid.rows - 1) * spacing.gap_y;
    for (int r = 0; r < grid.rows; ++r) {
      for (int c = 0; c < grid.columns; ++c) {
        const int k = across ? r * grid.columns + c : c * grid.rows + r;
        const int index = first + k;
        if (index >= n) break;  // the rest of this row stays empty
        sheet.cells.push_back({index, spacing.left + c * (cell_width + spacing.gap_x),
                               spacing.top + r * (cell_height + spacing.gap_y),
                               pages[index].width, pages[index].height});
      }
    }
    sheets.push_back(std::move(sheet));
  }
  return sheets;
}

}  // namespace veltrane::postprocess
