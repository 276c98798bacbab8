#pragma once
// Date and time text from the format letters that users type into a watermark's custom
// date or time field:
//   FormatDateTime("dd-mm-yy hh:nn", t)  ->  "31-01-24 12:05"
// d dd ddd dddd (day, names), ddddd (short date), dddddd (long date), m mm mmm mmmm (month;
// after h or hh they mean minutes), yy yyyy, h hh, n nn, s ss, z zzz, t (short time),
// tt (long time), am/pm a/p ampm, "/" and ":" separators, and text in '…' or "…" kept as is.
// Short date, long date and long time follow the process locale.

#include <ctime>
#include <string>
#include <string_view>

namespace veltrane::watermark {

std::string FormatDateTime(std::string_view format, const std::tm& when, int milliseconds = 0);

// The formats behind the system date and time methods of a watermark.
inline constexpr std::string_view kShortDateLetters = "ddddd";
inline constexpr std::string_view kLongDateLetters = "dddddd";
inline constexpr std::string_view kLongTimeLetters = "tt";

}  // namespace veltrane::watermark
