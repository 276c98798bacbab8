#pragma once
// Where a watermark goes on a page: the page box, the margin area, the effective rotation and
// grid cell, the rotated box of an item, fitting into the area and tiling the page. Units are
// the engine's (points here), origin the page's top-left corner, y growing downwards.

#include <optional>
#include <string>
#include <vector>

#include "watermark/apply_context.h"
#include "watermark/watermark_types.h"

namespace veltrane::pdf {
class TPDFEngine;
}

namespace veltrane::watermark {

struct Rect {
  double left = 0, top = 0, width = 0, height = 0;
};

struct Point {
  double x = 0, y = 0;
};

struct Margins {
  double top = 0, left = 0, right = 0, bottom = 0;
};

// The selected page as the drawers see it.
struct PagePlacement {
  Rect box;          // the crop box (or the page when it cannot be read), whole numbers
  int rotation = 0;  // the page's rotation, 0-359
  Rect area;         // the margin area, page coordinates
  int effectiveRotation = 0;
  TwmPosition effectivePosition = WM_MM;
};

// Steps 1-5 for the selected page; nullopt for a page without area (it is skipped). A box that
// cannot be read is logged as "PageBox error" and the page's size is used.
std::optional<PagePlacement> PlacePage(pdf::TPDFEngine& engine, const Margins& margins, int rotation,
                                       TwmPosition position, const ApplyContext& context);

// Margins turned with the page (R one of 0, 90, 180, 270).
Margins TurnMargins(const Margins& m, int rotation);
// The cell that lands where `position` is meant once the page is turned by `rotation`.
TwmPosition TurnPosition(TwmPosition position, int rotation);

// The upright box around an item of w x h turned by `degrees`, and the item's reference point
// (its top-left corner before turning, or bottom-left for text) inside that box.
struct RotatedBox {
  double width = 0, height = 0;
  Point reference;
};
RotatedBox RotateBox(double w, double h, int degrees, bool fromBaseline);

// Top-left corner of a box of b x c in the area's grid cell.
Point GridCell(const Rect& area, TwmPosition position, double b, double c);

// Scale and top-left corner that fit a box of b x c into the area, centred on the free axis.
struct Fit {
  double scale = 1;
  Point corner;
};
Fit FitIntoArea(const Rect& area, double b, double c);

// Offsets of every copy of `tile` that reaches into the page (0, 0, pageWidth, pageHeight),
// relative to `tile`'s own place. Tiles under 1 point draw nothing; at most kMaxTiles copies.
std::vector<Point> TileOffsets(const Rect& tile, double pageWidth, double pageHeight);
inline constexpr size_t kMaxTiles = 10000;

}  // namespace veltrane::watermark
