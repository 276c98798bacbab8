#include "pdf/content/engine_capture_operators.h"

#include "pdf/content/painter_number.h"

namespace veltrane::pdf {

std::string CapturedPageOperators(std::initializer_list<PdfMatrix> matrices, std::string_view name,
                                  int precision) {
  std::string out = "q\n";
  for (const PdfMatrix& m : matrices) {
    for (double v : {m.a, m.b, m.c, m.d, m.e, m.f}) AppendContentNumber(out, v, precision);
    out += "cm\n";
  }
  // The scale above is tenfold: this keeps one more digit under the fixed decimals.
  out += "0.1 0 0 0.1 0 0 cm\n/";
  out += name;
  out += " Do\nQ\n";
  return out;
}

}  // namespace veltrane::pdf
