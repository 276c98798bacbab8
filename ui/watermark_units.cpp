/*
 * Converts margins and distances between the editors' text fields and stored points or page
 * fractions, and supplies spin-box bounds for each unit. ReadMargin and ReadDistance parse typed
 * text into stored values, and ShowMargin turns a stored value back into text and a spin position.
 * LimitsFor and CheckedMargin bound what may be entered.
 */
#include "ui/watermark_units.h"

#include <cmath>

namespace veltrane::ui {

double PointsPerUnit(watermark::TWmUnit unit) {
  switch (unit) {
    case watermark::wmu_inch: return 72;
    case watermark::wmu_milli: return 2.83;
    default: return 1;
  }
}

namespace {
double Number(const QString& text) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  return ok ? v : 0;
}
}  // namespace

double ReadMargin(const QString& text, bool percentage, watermark::TWmUnit unit) {
  const double v = Number(text);
  if (!percentage) return std::round(v * PointsPerUnit(unit));
  const double fraction = v / 100;
  if (fraction > 1) return 0.99;
  if (fraction < 0) return 0.01;
  return fraction;
}

int ReadDistance(const QString& text, watermark::TWmUnit unit) {
  return static_cast<int>(std::lround(Number(text) * PointsPerUnit(unit)));
}

ShownValue ShowMargin(double m, double reference, bool percentage, watermark::TWmUnit unit) {
  const bool fraction = m > 0 && m < 1;
  if (percentage) {
    // A stored value of 1 or more is points, turned into a percentage of the reference: 58.5
    // against 585 gives 10. A negative result shows as 1 and anything above 100 as 99.
    double p = fraction ? m * 100 : m * 100 / reference;
    if (p < 0) p = 1;
    if (p > 100) p = 99;
    const int whole = static_cast<int>(std::lround(p));
    return {QString::number(whole), whole};
  }
  double v = fraction ? m * reference : m;
  v /= PointsPerUnit(unit);
  if (unit == watermark::wmu_point) {
    // Points are shown truncated, while other units show two decimals and a rounded spin position:
    // 1.5 inches gives "1.50" and spin 2.
    const int whole = static_cast<int>(std::trunc(v));
    return {QString::number(whole), whole};
  }
  return {QString::number(v, 'f', 2), static_cast<int>(std::lround(v))};
}

SpinLimits LimitsFor(bool percentage, watermark::TWmUnit unit) {
  SpinLimits l{};
  switch (unit) {
    case watermark::wmu_inch: l = {12, 9, 1, 9, 12, 1}; break;
    case watermark::wmu_milli: l = {298, 207, 10, 207, 298, 2}; break;
    default: l = {841, 585, 10, 585, 841, 2}; break;
  }
  if (percentage) {
    l.top_bottom_max = l.left_right_max = 100;
    l.margin_step = 5;
    l.tile_step = 1;
  }
  return l;
}

int CheckedMargin(int typed, int opposite, bool vertical, bool percentage, watermark::TWmUnit unit) {
  int limit = 0, replacement = 0;
  if (percentage) {
    limit = 100;
    replacement = 95;
  } else if (unit == watermark::wmu_inch) {
    limit = vertical ? 12 : 9;
    replacement = limit - 1;
  } else if (unit == watermark::wmu_milli) {
    limit = vertical ? 305 : 205;
    replacement = limit - 5;
  } else {
    limit = vertical ? 830 : 570;
    replacement = limit - 5;
  }
  // Example in points, horizontal: the limit is 570. With the opposite margin at 100, any typed
  // value of 470 or more becomes 465; anything below it stands (-1).
  return typed >= limit - opposite ? replacement - opposite : -1;
}

}  // namespace veltrane::ui
