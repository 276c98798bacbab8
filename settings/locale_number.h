#pragma once
// Floating values as text in the number format of the locale the environment names (LC_ALL,
// LC_NUMERIC, LANG), the way the settings store them.

#include <optional>
#include <string>

namespace veltrane::settings {

// The shortest text that reads back as the same value: 0.5 -> "0.5" or "0,5", 72.0 -> "72".
std::string FormatLocaleDouble(double value);
// Nothing when the text (blanks around it allowed) is not one whole number in that format;
// a point is accepted as the separator too.
std::optional<double> ParseLocaleDouble(const std::string& text);

// The same with an explicit decimal separator.
std::string FormatDouble(double value, const std::string& separator);
std::optional<double> ParseDouble(const std::string& text, const std::string& separator);

}  // namespace veltrane::settings
