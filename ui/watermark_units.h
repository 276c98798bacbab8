#pragma once
// Distances in the watermark editors: shown in the chosen unit or, for margins, as a percentage
// of the page; stored in points (or as a fraction of the page below 1). The reference page is
// 585 x 841 points.

#include <QString>

#include "watermark/watermark_types.h"

namespace veltrane::ui {

inline constexpr double kReferenceWidth = 585;   // left and right margins
inline constexpr double kReferenceHeight = 841;  // top and bottom margins

double PointsPerUnit(watermark::TWmUnit unit);

// An edit's margin: a fraction in percentage mode (above 1 becomes 0.99, negative 0.01), else
// whole points. Unreadable text counts as 0.
double ReadMargin(const QString& text, bool percentage, watermark::TWmUnit unit);
// Whole points of a distance typed in the unit (tile offsets, picture size).
int ReadDistance(const QString& text, watermark::TWmUnit unit);

struct ShownValue {
  QString text;
  int spin = 0;
};
// A stored margin m against its reference (841 top and bottom, 585 left and right; 0 for
// distances that are never fractions).
ShownValue ShowMargin(double m, double reference, bool percentage, watermark::TWmUnit unit);

struct SpinLimits {
  int top_bottom_max, left_right_max, margin_step;
  int tile_x_max, tile_y_max, tile_step;
};
SpinLimits LimitsFor(bool percentage, watermark::TWmUnit unit);

// The margin check: a typed value at or above the limit (given the opposite margin's spin
// position) is replaced; nullopt-like -1 when it stands.
int CheckedMargin(int typed, int opposite, bool vertical, bool percentage, watermark::TWmUnit unit);

}  // namespace veltrane::ui
