/*
 * Formats a time as PDF date text in local time, taking the zone offset from tm_gmtoff as filled
 * in by localtime_r. An offset of -330 minutes gives magnitude 330 and the suffix "-05'30'".
 */
#include "pdf/content/pdf_date.h"

#include <cstdio>
#include <cstdlib>

namespace veltrane::pdf {

int LocalUtcOffsetMinutes(std::time_t when) {
  std::tm local{};
  if (!localtime_r(&when, &local)) return 0;
  return static_cast<int>(local.tm_gmtoff / 60);
}

std::string PDFDateText(std::time_t when) {
  std::tm local{};
  // When the conversion fails, the fields fall back to midnight on 1970-01-01 with offset 0,
  // giving "D:19700101000000Z".
  if (!localtime_r(&when, &local)) {
    local = std::tm{};
    local.tm_mday = 1;
    local.tm_year = 70;
  }
  char buf[48];
  int n = std::snprintf(buf, sizeof buf, "D:%04d%02d%02d%02d%02d%02d", local.tm_year + 1900,
                        local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  std::string text(buf, static_cast<size_t>(n));
  const int offset = static_cast<int>(local.tm_gmtoff / 60);
  if (offset == 0) return text + "Z";
  const int magnitude = std::abs(offset);
  n = std::snprintf(buf, sizeof buf, "%c%02d'%02d'", offset > 0 ? '+' : '-', magnitude / 60,
                    magnitude % 60);
  return text.append(buf, static_cast<size_t>(n));
}

}  // namespace veltrane::pdf
