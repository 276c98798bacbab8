#include "pdf/content/painter_number.h"

#include <charconv>
#include <cmath>

namespace veltrane::pdf {

void AppendContentNumber(std::string& out, double value, int precision) {
  out += FormatContentNumber(value, precision);
  out += ' ';
}

std::string FormatContentNumber(double value, int precision) {
  if (!std::isfinite(value)) return "0";
  // Whole numbers are most of what a content stream holds; their text is the same either way.
  if (value == std::floor(value) && std::fabs(value) < 1e15) {
    if (value == 0) return "0";
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(value));
    return std::string(buf, res.ptr);
  }
  char buf[64];
  // General notation with 15 significant digits: the same choice of plain or exponent form as
  // printf's %.15g, without its dependence on the locale.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  if (ec != std::errc()) return "0";
  std::string text(buf, end);
  if (text.find_first_of("eE") != std::string::npos) return "0";
  if (auto point = text.find('.'); point != std::string::npos) {
    if (precision < 0) precision = 0;
    if (text.size() - point - 1 > static_cast<size_t>(precision)) text.resize(point + 1 + precision);
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  // A negative value cut to nothing reads as zero.
  if (text == "-0") return "0";
  return text;
}

}  // namespace veltrane::pdf
