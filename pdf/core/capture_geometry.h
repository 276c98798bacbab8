#pragma once
// Matrices of page capture: the form matrix that turns a captured page the
// way its /Rotate shows it, and the placements that draw a captured page
// into a rectangle. Pure arithmetic, in points.

#include <optional>

namespace veltrane::pdf {

// a b c d e f of a PDF transformation matrix.
struct PdfMatrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  bool operator==(const PdfMatrix&) const = default;
};

// Brings any rotation into 0..359.
int NormaliseRotation(int degrees);

// Form /Matrix for a page box (left, bottom, right, top) shown at `rotation`
// degrees: the turned page lands with its lower-left corner at (left, bottom).
// Rotations that are not a multiple of 90 get no matrix.
std::optional<PdfMatrix> CaptureFormMatrix(int rotation, double left, double bottom, double right,
                                           double top);

// Size and lower-left corner of a captured box, width and height exchanged
// for a page turned by 90 or 270 degrees.
struct CapturedBox {
  double width = 0, height = 0;
  double x_offset = 0, y_offset = 0;
};
CapturedBox CapturedBoxFor(int rotation, double left, double bottom, double right, double top);

// First `cm` of an unrotated draw: puts the captured box exactly into the
// rectangle (x, top - h) .. (x + w, top), at ten times the scale (the caller
// follows it with 0.1 0 0 0.1 0 0 cm to keep one more digit).
PdfMatrix CapturedPlacement(const CapturedBox& box, double x, double top, double w, double h);

// The two leading `cm` of a rotated draw about (x, y), angle in degrees
// counter-clockwise: rotation first, then the tenfold scale, which also takes
// off the box's own offsets, so the box's lower-left corner lands on (x, y)
// before the turn.
struct RotatedPlacement {
  PdfMatrix rotation;
  PdfMatrix scale;
};
RotatedPlacement CapturedRotatedPlacement(const CapturedBox& box, double x, double y, double w,
                                          double h, double angle_degrees);

}  // namespace veltrane::pdf
