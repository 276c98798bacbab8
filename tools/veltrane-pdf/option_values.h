// Values that several subcommands read from their options.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/content/font_standard_metrics.h"
#include "postprocess/page_number.h"

namespace veltrane::tool {

inline bool ParseInt(const std::string& text, int& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// RRGGBB as the settings store a colour: red in the low byte.
inline bool ParseColor(const std::string& text, int32_t& color) {
  unsigned rgb = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), rgb, 16);
  if (text.size() != 6 || ec != std::errc() || end != text.data() + text.size()) return false;
  color = static_cast<int32_t>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
  return true;
}

inline std::vector<std::string> SplitCommas(const std::string& text) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, ',');) parts.push_back(part);
  return parts;
}

// --margins T,L,R,B: four numbers (a value between 0 and 1 is a fraction of the page); "" or
// the problem.
inline std::string ParseMargins(const std::string& text, double (&margins)[4]) {
  const auto parts = SplitCommas(text);
  if (parts.size() != 4) return "--margins wants four numbers: top,left,right,bottom";
  for (size_t i = 0; i < 4; ++i) {
    char* end = nullptr;
    margins[i] = std::strtod(parts[i].c_str(), &end);
    if (end == parts[i].c_str() || *end != '\0' || !std::isfinite(margins[i]) || std::fabs(margins[i]) > 1e6)
      return "--margins: not a number: " + parts[i];
  }
  return "";
}

// Index 0-13 of a standard font by its PDF name ("Times-Bold") or font-list name ("TimesBold");
// -1 for any other name.
inline int StandardFontNumber(const std::string& name) {
  for (int i = 0; i < pdf::kStandardFontCount; ++i)
    if (name == pdf::kStandardFonts[i].name) return i;
  return postprocess::StandardFontIndex(name);
}

}  // namespace veltrane::tool
