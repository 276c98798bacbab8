#include "settings/locale_number.h"

#include <charconv>
#include <langinfo.h>
#include <locale.h>

#include <clocale>
#include <cmath>

namespace veltrane::settings {

namespace {

// The user's separator, from the environment's locale: the program keeps LC_NUMERIC at "C" so
// that numbers written into PDF and other files always use a point.
std::string DecimalSeparator() {
  const locale_t loc = ::newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
  if (!loc) return ".";
  const char* radix = ::nl_langinfo_l(RADIXCHAR, loc);
  std::string sep = (radix && *radix) ? radix : ".";
  ::freelocale(loc);
  return sep;
}

}  // namespace

std::string FormatLocaleDouble(double value) { return FormatDouble(value, DecimalSeparator()); }

std::optional<double> ParseLocaleDouble(const std::string& text) { return ParseDouble(text, DecimalSeparator()); }

std::string FormatDouble(double value, const std::string& sep) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  std::string text(buf, r.ptr);
  if (sep != ".") {
    const size_t dot = text.find('.');
    if (dot != std::string::npos) text.replace(dot, 1, sep);
  }
  return text;
}

std::optional<double> ParseDouble(const std::string& text, const std::string& sep) {
  size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  std::string t = text.substr(b, e - b);
  // A point is read too, so values survive a change of the user's locale.
  if (sep != ".") {
    const size_t at = t.find(sep);
    if (at != std::string::npos) t.replace(at, sep.size(), ".");
  }
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  double v = 0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace veltrane::settings
