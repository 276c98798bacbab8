#pragma once
// Numbers as the content writer puts them into PDF: 15 significant digits, cut (not rounded) to
// the precision, no exponent (values that would need one become 0), point as decimal separator
// whatever the locale, trailing zeros dropped. 28.3464566929 at precision 4 is "28.3464".

#include <string>

namespace veltrane::pdf {

// Appends the number followed by one space.
void AppendContentNumber(std::string& out, double value, int precision);
// The number alone, without the trailing space.
std::string FormatContentNumber(double value, int precision);

}  // namespace veltrane::pdf
