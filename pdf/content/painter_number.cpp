#include "pdf/content/painter_number.h"

#include "pdf/core/object.h"

namespace veltrane::pdf {

// Content streams write numbers exactly as the object writer does.
void AppendContentNumber(std::string& out, double value, int precision) {
  AppendNumber(out, value, precision);
  out += ' ';
}

std::string FormatContentNumber(double value, int precision) {
  std::string text;
  AppendNumber(text, value, precision);
  return text;
}

}  // namespace veltrane::pdf
