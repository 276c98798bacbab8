#pragma once
// Geometry of the several-pages-per-sheet layout: which grid a page count
// per sheet uses, how large each sheet must be and where each page lands.
// Everything here is in points with the origin at the sheet's top-left corner.

#include <vector>

namespace veltrane::postprocess {

struct NupGrid {
  int columns = 1;
  int rows = 1;
};

// Grid for `pages_per_sheet` pages, filled across (rows first) or down.
NupGrid NupGridFor(int pages_per_sheet, bool across);

// A source page's size as it will appear on the sheet: a page turned by
// 90 or 270 degrees is recorded with width and height exchanged.
struct NupPageSize {
  double width = 0;
  double height = 0;
};
NupPageSize RecordedPageSize(double width, double height, int rotation);

// Margins around the grid and gaps between cells, in points.
struct NupSpacing {
  double left = 0, top = 0, right = 0, bottom = 0;
  double gap_x = 0, gap_y = 0;
};

struct NupCell {
  int page = 0;  // zero-based index of the source page
  double left = 0, top = 0, width = 0, height = 0;
};

struct NupSheet {
  double width = 0;
  double height = 0;
  std::vector<NupCell> cells;
};

// Plans every sheet. Cells are as large as the largest page of their sheet;
// each page keeps its own size and sits in the top-left corner of its cell.
// Returns no sheets when pages_per_sheet <= 1 (the document stays as it is).
std::vector<NupSheet> PlanNupSheets(const std::vector<NupPageSize>& pages, int pages_per_sheet,
                                    bool across, const NupSpacing& spacing);

constexpr double kPointsPerInch = 72.0;

}  // namespace veltrane::postprocess
