/*
 * Computes where the page number's baseline starts for each page rotation and position, in
 * coordinates whose y grows downward from the box top.
 */
#include "postprocess/page_number_position.h"

namespace veltrane::postprocess {

NumberPoint NumberBaseline(int rotation, int position, const PageBoxEdges& b, double tw, double th,
                           double h, double v) {
  const double L = b.left, T = b.top, W = b.width, H = b.height, R = b.right, B = b.bottom;
  // Each branch places the number so it reads upright once the page is turned: under 90, top
  // positions sit at the left edge and run up from the bottom; under 180, at the bottom edge from
  // the right; under 270, at the right edge from the top.
  switch (rotation) {
    case 90:
      switch (position) {
        case 0: return {L + v + th, B - h};
        case 1: return {L + v + th, T + (H + tw) / 2};
        case 2: return {L + v + th, T + h + tw};
        case 3: return {R - v, B - h};
        case 4: return {R - v, T + (H + tw) / 2};
        case 5: return {R - v, T + h + tw};
        default: return {L + v + th, B - h};
      }
    case 180:
      switch (position) {
        case 0: return {R - h, B - v - th};
        case 1: return {L + (W + tw) / 2, B - v - th};
        case 2: return {L + h + tw, B - v - th};
        case 3: return {R - h, T + v};
        case 4: return {L + (W + tw) / 2, T + v};
        case 5: return {L + h + tw, T + v};
        default: return {R - h, B - v - th};
      }
    case 270:
      switch (position) {
        case 0: return {R - v - th, T + h};
        case 1: return {R - v - th, T + (H - tw) / 2};
        case 2: return {R - v - th, B - h - tw};
        case 3: return {L + v, T + h};
        case 4: return {L + v, T + (H - tw) / 2};
        case 5: return {L + v, B - h - tw};
        default: return {R - v - th, T + h + tw};
      }
    // Any other rotation, 0 included, uses the upright layout: position 4 on a box 612 wide with
    // tw 20, B 792 and v 36 gives {296, 756}.
    default:
      switch (position) {
        case 0: return {L + h, T + v + th};
        case 1: return {L + (W - tw) / 2, T + v + th};
        case 2: return {R - h - tw, T + v + th};
        case 3: return {L + h, B - v};
        case 4: return {L + (W - tw) / 2, B - v};
        case 5: return {R - h - tw, B - v};
        default: return {L + h, T + v};
      }
  }
}

}  // namespace veltrane::postprocess
