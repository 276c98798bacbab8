// ShapeWatermark::Draw: the page loop of the shape watermark.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "pdf/content/engine.h"
#include "watermark/layer_style.h"
#include "watermark/page_selection.h"
#include "watermark/placement.h"
#include "watermark/shape_watermark.h"

namespace veltrane::watermark {
namespace {

// Dash on and off lengths of each style; ds_line draws solid.
struct Dash {
  double on, off;
};
// Indexed directly by lineDashStyle, so the entries follow that enum's order; the solid style's
// entry goes unused, because a solid style never calls SetLineDash.
constexpr Dash kDashes[] = {{0, 0}, {2, 2}, {2, 4}, {2, 6}};

// The line through the box's centre at `degrees`, ending on the box's edges; its end points in
// page coordinates (y downwards), the left or bottom end first.
struct Line {
  Point from, to;
};
Line CentreLine(const Rect& box, int degrees) {
  const double half_w = box.width / 2, half_h = box.height / 2;
  const double cx = box.left + half_w, cy = box.top + half_h;
  // Quarter turns exactly: tan 90 degrees is only very large in floating point.
  const int d = (degrees % 360 + 360) % 360;
  const double t = d % 180 == 0 ? 0 : std::tan(d * std::numbers::pi / 180.0);
  const double e = half_w * t;
  // The line leaves through the left and right edges while its rise over half the width stays
  // within half the height, and otherwise through the top and bottom. In a 200 x 100 box, 20
  // degrees gives e = 36.4 < 50, while 30 degrees gives e = 57.7, so run = 50 / 0.577 = 86.6.
  if (std::fabs(e) < half_h || t == 0) return {{box.left, cy + e}, {box.left + box.width, cy - e}};
  // At 90 and 270 run is 0, giving a vertical line through the centre.
  const double run = d % 180 == 90 ? 0 : half_h / t;
  return {{cx - run, box.top + box.height}, {cx + run, box.top}};
}

}  // namespace

bool ShapeWatermark::Draw(pdf::TPDFEngine& engine, const ApplyContext& context) const {
  // The caller's origin is saved here and put back after the loop.
  const int origin = engine.GetOrigin();
  engine.SetMeasurementUnits(0);
  engine.SetOrigin(1);
  const int count = engine.PageCount();
  // Indexed by page number, from 1 up to count.
  const std::vector<bool> selected = SelectPages({PageNo, PageRange, PageOnlyOdd, PageOnlyEven}, context.global, count);
  const Rgb line = SplitColor(LineColor), fill = SplitColor(FillColor);
  const int paint = Fill ? 2 : 0;
  const int transparency = TransparencyOf(Opacity);
  const Dash dash = kDashes[lineDashStyle];
  bool ok = true;
  for (int page = 1; page <= count; ++page) {
    // Pages that are not selected, or that the engine fails to select, are skipped without
    // affecting the result.
    if (!selected[static_cast<size_t>(page)] || engine.SelectPage(page) != 1) continue;
    const auto place = PlacePage(engine, {marTop, marLeft, marRight, marBottom}, Rotation, Position, context);
    if (!place) continue;  // a page without area
    engine.IsolatePageContent();
    const int layer = engine.NewLayer();
    // If no layer can be made or selected, the page is skipped and ok is left unchanged.
    if (layer == 0 || engine.SelectLayer(layer) != 1) continue;
    if (transparency != 0) engine.SetTransparency(transparency);
    engine.SetLineColor(line.red, line.green, line.blue);
    if (Fill) engine.SetFillColor(fill.red, fill.green, fill.blue);
    engine.SetLineWidth(LineWeight);
    if (lineDashStyle != ds_line) engine.SetLineDash(dash.on, dash.off);

    Rect box = place->area;
    if (Layout == wm_origin) {
      // The height is at least 1, while the width may be 0.
      double w = std::abs(ShapeWidth), h = std::max(1, std::abs(ShapeHeight));
      // On a page turned an odd number of quarter turns (90, 270, or e.g. 100), width and height
      // trade places in unturned page coordinates.
      if (place->rotation / 90 % 2 == 1) std::swap(w, h);
      const Point corner = GridCell(place->area, place->effectivePosition, w, h);
      box = {corner.x, corner.y, w, h};
    }
    // The link covers the drawn shape: the box itself, the line's bounding box or the ellipse's
    // bounding box.
    Rect link = box;
    switch (Shapetype) {
      case st_line: {
        const Line l = CentreLine(box, place->effectiveRotation);
        engine.DrawLine(l.from.x, l.from.y, l.to.x, l.to.y);
        link = {std::min(l.from.x, l.to.x), std::min(l.from.y, l.to.y), std::fabs(l.to.x - l.from.x),
                std::fabs(l.to.y - l.from.y)};
        break;
      }
      case st_box:
        engine.DrawRoundedBox(box.left, box.top, box.width, box.height, ArcRadius, paint);
        break;
      case st_circle: {
        double w = box.width, h = box.height;
        // Under wm_fit the ellipse becomes a circle whose diameter is the box's shorter side,
        // centred in the box.
        if (Layout == wm_fit) w = h = std::min(w, h);
        engine.DrawEllipse(box.left + box.width / 2, box.top + box.height / 2, w, h, paint);
        link = {box.left + (box.width - w) / 2, box.top + (box.height - h) / 2, w, h};
        break;
      }
    }
    // A failed link makes Draw return false, but the remaining pages are still drawn.
    if (LinkAdd && !AddLinks(engine, page, link.left, link.top, link.width, link.height)) ok = false;
    engine.EncapsulateLayer();
    if (IsBackground) engine.MoveLayer(layer, 1);
  }
  engine.SetOrigin(origin);
  return ok;
}

}  // namespace veltrane::watermark
