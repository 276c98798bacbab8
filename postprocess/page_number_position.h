#pragma once
// Where a page number's baseline starts, so that it reads upright at the chosen edge whatever
// the page's rotation. Coordinates with the origin at the top-left corner, y growing downward
// (the engine's origin 1), in one unit throughout.

namespace veltrane::postprocess {

struct PageBoxEdges {
  double left = 0, top = 0, width = 0, height = 0, right = 0, bottom = 0;
};

struct NumberPoint {
  double x = 0, y = 0;
};

// position 0..5: top left, top centre, top right, bottom left, bottom centre, bottom right.
// tw, th: text width and height; h, v: horizontal and vertical margins.
NumberPoint NumberBaseline(int rotation, int position, const PageBoxEdges& box, double tw, double th,
                           double h, double v);

}  // namespace veltrane::postprocess
