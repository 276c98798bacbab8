/*
 * Turns watermark settings into page geometry. PlacePage reads the selected page's crop box,
 * falling back to the page size. It turns the margins and grid position by the page rotation
 * rounded down to a quarter turn, then derives the margin area and the effective rotation.
 * RotateBox sizes a turned item, and GridCell, FitIntoArea or TileOffsets place it within that
 * area or page, all in top-left, y-down coordinates.
 */
#include "watermark/placement.h"

#include <cmath>
#include <numbers>

#include "pdf/content/engine.h"

namespace veltrane::watermark {
namespace {

// Maps any degree count into 0-359, negative ones included: -90 gives ((-90 % 360) + 360) % 360 =
// 270.
int Normalise(long long degrees) { return static_cast<int>(((degrees % 360) + 360) % 360); }

double MarginEdge(double margin, double size) {
  // A margin strictly between 0 and 1 is a fraction of the size, anything else is points: 0.1 of
  // 595 gives round(59.5) = 60, while 1 means one point.
  return (margin > 0 && margin < 1) ? std::round(margin * size) : std::round(margin);
}

TwmPosition QuarterTurn(TwmPosition p) {
  static constexpr TwmPosition map[9] = {WM_LB, WM_MB, WM_RB, WM_LM, WM_MM, WM_RM, WM_LT, WM_MT, WM_RT};
  return map[p];
}

// A tile counts when it overlaps the page's inside: one larger than the page still counts, one
// that only meets the page's edge does not.
bool Touches(const Rect& t, double width, double height) {
  return t.left < width && t.left + t.width > 0 && t.top < height && t.top + t.height > 0;
}

}  // namespace

// At 90 the new top is the old right, left the old top, right the old bottom and bottom the old
// left; any value other than 90, 180 or 270 changes nothing.
Margins TurnMargins(const Margins& m, int rotation) {
  switch (rotation) {
    case 90: return {m.right, m.top, m.bottom, m.left};
    case 180: return {m.bottom, m.right, m.left, m.top};
    case 270: return {m.left, m.bottom, m.top, m.right};
    default: return m;
  }
}

TwmPosition TurnPosition(TwmPosition position, int rotation) {
  // Applies one QuarterTurn per full 90 degrees, so a rotation below 90 or a negative one leaves
  // the position as it is.
  for (int turns = rotation / 90; turns > 0; --turns) position = QuarterTurn(position);
  return position;
}

std::optional<PagePlacement> PlacePage(pdf::TPDFEngine& engine, const Margins& margins, int rotation,
                                       TwmPosition position, const ApplyContext& context) {
  PagePlacement place;
  const double left = std::round(engine.GetPageBox(2, 0)), top = std::round(engine.GetPageBox(2, 1));
  const double right = std::round(engine.GetPageBox(2, 4)), bottom = std::round(engine.GetPageBox(2, 5));
  place.box = {left, top, right - left, bottom - top};
  // Written negated so that a NaN width or height also falls back to the page size.
  if (!(place.box.width > 0 && place.box.height > 0)) {
    const double w = engine.PageWidth(), h = engine.PageHeight();
    context.Log("Veltrane:-PageBox error: page " + std::to_string(engine.SelectedPage()) + " of " + context.filePath +
                " has no usable crop box; using the page size");
    place.box = {0, 0, std::round(w), std::round(h)};
    if (!(place.box.width > 0 && place.box.height > 0)) return std::nullopt;
  }
  place.rotation = Normalise(engine.PageRotation());
  // The page rotation rounded down to a quarter turn, so 100 gives 90; margins and position turn
  // by this, while the effective rotation below keeps the full angle.
  const int r = place.rotation - place.rotation % 90;
  const Margins m = TurnMargins(margins, r);
  const double W = place.box.width, H = place.box.height;
  const double area_left = MarginEdge(m.left, W), area_top = MarginEdge(m.top, H);
  // The far edges are measured back from the size: W = 600 with m.right 0.25 gives 450, and with
  // 20 gives 580.
  const double area_right = (m.right > 0 && m.right < 1) ? std::round(W * (1 - m.right)) : std::round(W - m.right);
  const double area_bottom =
      (m.bottom > 0 && m.bottom < 1) ? std::round(H * (1 - m.bottom)) : std::round(H - m.bottom);
  place.area = {place.box.left + area_left, place.box.top + area_top, area_right - area_left, area_bottom - area_top};
  // Summed in long long so a large angle cannot overflow int; 30 on a page at 270 gives 300.
  place.effectiveRotation = Normalise(static_cast<long long>(rotation) + place.rotation);
  place.effectivePosition = TurnPosition(position, r);
  return place;
}

// Example w = 100, h = 20 at 30 degrees: width round(86.6 + 10) = 97, height round(50 + 17.3) = 67
// and reference (0, 50); fromBaseline moves the reference by (10, 17) to (10, 67).
RotatedBox RotateBox(double w, double h, int degrees, bool fromBaseline) {
  const int d = Normalise(degrees);
  const double a = d * std::numbers::pi / 180.0;
  const double c = std::cos(a), s = std::sin(a);
  RotatedBox box;
  box.width = std::round(std::fabs(w * c) + std::fabs(h * s));
  box.height = std::round(std::fabs(w * s) + std::fabs(h * c));
  if (d < 90) box.reference = {0, std::round(w * s)};
  else if (d < 180) box.reference = {-std::round(w * c), box.height};
  else if (d < 270) box.reference = {box.width, -std::round(h * c)};
  else box.reference = {-std::round(h * s), 0};
  if (fromBaseline) {
    box.reference.x += std::round(h * s);
    box.reference.y += std::round(h * c);
  }
  return box;
}

Point GridCell(const Rect& area, TwmPosition position, double b, double c) {
  // Column 0 aligns left, 1 centres and 2 aligns right, and rows do the same top to bottom. An
  // area 500 wide with b = 101 leaves trunc(199.5) = 199.
  const int column = position / 3, row = position % 3;
  const double free_x = std::trunc((area.width - b) / 2), free_y = std::trunc((area.height - c) / 2);
  return {area.left + (column == 0 ? 0 : column == 1 ? free_x : area.width - b),
          area.top + (row == 0 ? 0 : row == 1 ? free_y : area.height - c)};
}

Fit FitIntoArea(const Rect& area, double b, double c) {
  const double area_ratio = area.height != 0 ? area.width / area.height : 999999;
  const double box_ratio = c != 0 ? b / c : 999999;
  Fit fit;
  // When the area is relatively wider, the box is fitted to the height and centred across: area
  // 400 x 200 with box 100 x 100 gives scale 2 and the corner 100 points in. Otherwise it is
  // fitted to the width and centred down. A zero side gives scale 0.
  if (area_ratio > box_ratio) {
    fit.scale = c != 0 ? area.height / c : 0;
    fit.corner = {area.left + (area.width - area.height * box_ratio) / 2, area.top};
  } else {
    fit.scale = b != 0 ? area.width / b : 0;
    fit.corner = {area.left, area.top + (area.height - (b != 0 ? area.width * c / b : 0)) / 2};
  }
  return fit;
}

std::vector<Point> TileOffsets(const Rect& tile, double pageWidth, double pageHeight) {
  std::vector<Point> offsets;
  // A tile under a point would need unbounded copies to cover the page.
  if (!(tile.width >= 1 && tile.height >= 1) || !Touches(tile, pageWidth, pageHeight)) return offsets;
  // Steps the copy up, then left, until it no longer reaches the page, then steps back once to
  // give the top-left overlapping copy. On a 100 x 100 page, tile (40, 40, 30, 30) goes 40, 10,
  // -20, -50 and back to -20.
  Rect first = tile;
  while (first.top > -first.height && Touches(first, pageWidth, pageHeight)) first.top -= first.height;
  if (!Touches(first, pageWidth, pageHeight)) first.top += first.height;
  while (first.left > -first.width && Touches(first, pageWidth, pageHeight)) first.left -= first.width;
  if (!Touches(first, pageWidth, pageHeight)) first.left += first.width;
  size_t rows = 0, columns = 0;
  // Starting from -20, tops -20, 10, 40 and 70 give 4 rows, and the columns work the same way.
  for (Rect t = first; Touches(t, pageWidth, pageHeight) && rows < kMaxTiles; t.top += t.height) ++rows;
  for (Rect t = first; Touches(t, pageWidth, pageHeight) && columns < kMaxTiles; t.left += t.width) ++columns;
  // Offsets are measured from the caller's tile, so the example yields 16 offsets starting at
  // (-60, -60).
  for (size_t r = 0; r < rows; ++r)
    for (size_t k = 0; k < columns && offsets.size() < kMaxTiles; ++k)
      offsets.push_back({first.left - tile.left + static_cast<double>(k) * tile.width,
                         first.top - tile.top + static_cast<double>(r) * tile.height});
  return offsets;
}

}  // namespace veltrane::watermark
