#pragma once
// PDF date text for the information dictionary, in local time with the zone's offset:
//   PDFDateText(t)  ->  "D:20240131120000+01'00'"   (or "...Z" in a zone at universal time)
// The offset comes from the time-zone database for that instant, so it follows daylight saving.

#include <ctime>
#include <string>

namespace veltrane::pdf {

// Minutes ahead of universal time at the instant (negative west of Greenwich); 0 when unknown.
int LocalUtcOffsetMinutes(std::time_t when);

// "D:" yyyymmddhhmmss in local time, then "Z" or +hh'mm' / -hh'mm'.
std::string PDFDateText(std::time_t when);
inline std::string PDFDateNow() { return PDFDateText(std::time(nullptr)); }

}  // namespace veltrane::pdf
