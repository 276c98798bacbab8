/*
 * Works out the transformation matrices for drawing captured pages. CaptureFormMatrix undoes a
 * page's /Rotate with a form matrix. CapturedBoxFor gives the box's size as it appears after
 * rotation, together with its corner. The two placement functions map that box into a target
 * rectangle at ten times scale; the caller then scales by 0.1.
 */
#include "pdf/core/capture_geometry.h"

#include <cmath>
#include <numbers>

namespace veltrane::pdf {

int NormaliseRotation(int degrees) {
  // In C++, % keeps the sign of the dividend: -90 % 360 is -90, and adding 360 gives 270.
  int r = degrees % 360;
  return r < 0 ? r + 360 : r;
}

std::optional<PdfMatrix> CaptureFormMatrix(int rotation, double left, double bottom, double right,
                                           double top) {
  switch (NormaliseRotation(rotation)) {
    case 0: return PdfMatrix{1, 0, 0, 1, 0, 0};
    // The turned page maps the box corner (right, bottom) to (left, bottom): x' = bottom + left -
    // bottom and y' = -right + bottom + right.
    case 90: return PdfMatrix{0, -1, 1, 0, left - bottom, bottom + right};
    case 180: return PdfMatrix{-1, 0, 0, -1, left + right, top + bottom};
    case 270: return PdfMatrix{0, 1, -1, 0, top + left, bottom - left};
    default: return std::nullopt;
  }
}

CapturedBox CapturedBoxFor(int rotation, double left, double bottom, double right, double top) {
  CapturedBox box{right - left, top - bottom, left, bottom};
  // 90 and 270 give odd quotients (1 and 3), so width and height trade places.
  if ((NormaliseRotation(rotation) / 90) % 2 == 1) std::swap(box.width, box.height);
  return box;
}

PdfMatrix CapturedPlacement(const CapturedBox& box, double x, double top, double w, double h) {
  // A zero-size box gives scale 0 instead of dividing by zero.
  const double sx = box.width != 0 ? w / box.width : 0;
  const double sy = box.height != 0 ? h / box.height : 0;
  // After the caller's 0.1 scale, form point X maps to sx * X + x - sx * x_offset, so x_offset
  // lands on x. A box 600 wide drawn 300 wide gives sx = 0.5 and a = 5.
  return {10 * sx, 0, 0, 10 * sy, x - sx * box.x_offset, top - h - sy * box.y_offset};
}

RotatedPlacement CapturedRotatedPlacement(const CapturedBox& box, double x, double y, double w,
                                          double h, double angle_degrees) {
  const double a = angle_degrees * std::numbers::pi / 180.0;
  const double sx = box.width != 0 ? w / box.width : 0;
  const double sy = box.height != 0 ? h / box.height : 0;
  // The scale also moves the box's own corner to the origin: a capture whose box does not start
  // at 0,0 would otherwise land beside its rectangle, shifted by that corner.
  return {{std::cos(a), std::sin(a), -std::sin(a), std::cos(a), x, y},
          {10 * sx, 0, 0, 10 * sy, -sx * box.x_offset, -sy * box.y_offset}};
}

}  // namespace veltrane::pdf
