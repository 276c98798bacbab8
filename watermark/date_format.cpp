/*
 * Turns a watermark's date and time format into text by scanning it left to right. Quoted text is
 * copied, am/pm markers are matched first, and otherwise a run of the same letter, in either case,
 * is measured and its length picks the field. strftime supplies day and month names and the
 * locale's short date, long date and long time. A first pass decides whether hours use a
 * twelve-hour clock, and a flag carried between runs decides whether "m" means minutes.
 */
#include "watermark/date_format.h"

#include <cctype>
#include <cstdio>

namespace veltrane::watermark {
namespace {

std::string Strftime(const char* pattern, const std::tm& when) {
  char buf[128];
  const size_t n = std::strftime(buf, sizeof buf, pattern, &when);
  // strftime returns 0 when the text does not fit in 128 bytes, which gives an empty string.
  return std::string(buf, n);
}

std::string Number(int value, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*d", digits, value);
  return buf;
}

// Example: in "ddmm" the run at 0 is 2 long; letters compare case-insensitively, so "Dd" is also a
// run of 2.
size_t RunLength(std::string_view f, size_t i) {
  const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(f[i])));
  size_t n = 1;
  while (i + n < f.size() && std::tolower(static_cast<unsigned char>(f[i + n])) == c) ++n;
  return n;
}

bool StartsWithNoCase(std::string_view f, size_t i, std::string_view word) {
  if (f.size() - i < word.size()) return false;
  for (size_t k = 0; k < word.size(); ++k)
    if (std::tolower(static_cast<unsigned char>(f[i + k])) != word[k]) return false;
  return true;
}

}  // namespace

std::string FormatDateTime(std::string_view f, const std::tm& t, int milliseconds) {
  std::string out;
  bool afterHour = false;
  // A twelve-hour clock applies when the format holds an am/pm marker anywhere.
  bool twelveHour = false;
  for (size_t k = 0; k < f.size(); ++k)
    if (StartsWithNoCase(f, k, "am/pm") || StartsWithNoCase(f, k, "a/p") ||
        StartsWithNoCase(f, k, "ampm"))
      twelveHour = true;
  // Midnight and noon both show as 12: hour 0 gives 12, hour 13 gives 1.
  const int hour12 = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
  size_t i = 0;
  while (i < f.size()) {
    const char raw = f[i];
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(raw)));
    if (raw == '"' || raw == '\'') {
      const size_t end = f.find(raw, i + 1);
      // An unclosed quote copies the rest of the format as it stands and ends the scan.
      const size_t stop = end == std::string_view::npos ? f.size() : end;
      out.append(f.substr(i + 1, stop - i - 1));
      i = end == std::string_view::npos ? f.size() : end + 1;
      continue;
    }
    if (c == 'a') {
      if (StartsWithNoCase(f, i, "am/pm")) {
        out += t.tm_hour < 12 ? "am" : "pm";
        i += 5;
        continue;
      }
      if (StartsWithNoCase(f, i, "a/p")) {
        out += t.tm_hour < 12 ? "a" : "p";
        i += 3;
        continue;
      }
      if (StartsWithNoCase(f, i, "ampm")) {
        out += t.tm_hour < 12 ? "AM" : "PM";
        i += 4;
        continue;
      }
    }
    const size_t n = RunLength(f, i);
    switch (c) {
      case 'd':
        // Six or more d's are formatted by a recursive call with a fixed pattern, which holds no
        // am/pm, so its hours would use 24-hour form.
        if (n == 1) out += std::to_string(t.tm_mday);
        else if (n == 2) out += Number(t.tm_mday, 2);
        else if (n == 3) out += Strftime("%a", t);
        else if (n == 4) out += Strftime("%A", t);
        else if (n == 5) out += Strftime("%x", t);
        else out += FormatDateTime("dddd, d mmmm yyyy", t);
        break;
      case 'm':
        if (afterHour && n <= 2) {
          out += n == 1 ? std::to_string(t.tm_min) : Number(t.tm_min, 2);
        } else if (n == 1) {
          out += std::to_string(t.tm_mon + 1);
        } else if (n == 2) {
          out += Number(t.tm_mon + 1, 2);
        } else if (n == 3) {
          out += Strftime("%b", t);
        } else {
          out += Strftime("%B", t);
        }
        break;
      case 'y':
        // Example: year 2024 gives "24" for y or yy, and "2024" for three or more y's.
        out += n <= 2 ? Number((t.tm_year + 1900) % 100, 2) : Number(t.tm_year + 1900, 4);
        break;
      case 'h': {
        const int h = twelveHour ? hour12 : t.tm_hour;
        out += n == 1 ? std::to_string(h) : Number(h, 2);
        break;
      }
      case 'n':
        out += n == 1 ? std::to_string(t.tm_min) : Number(t.tm_min, 2);
        break;
      case 's':
        out += n == 1 ? std::to_string(t.tm_sec) : Number(t.tm_sec, 2);
        break;
      case 'z':
        // z and zz show milliseconds unpadded; three or more pad them to three digits, for example
        // 5 as "005".
        out += n < 3 ? std::to_string(milliseconds) : Number(milliseconds, 3);
        break;
      case 't':
        out += n == 1 ? FormatDateTime("hh:nn", t) : Strftime("%X", t);
        break;
      default:
        // Any other run, such as "/", ":", spaces or digits, is copied as typed.
        out.append(f.substr(i, n));
        break;
    }
    // "m" right after an hour means minutes; any other letter ends that.
    if (c == 'h') afterHour = true;
    else if (std::isalpha(static_cast<unsigned char>(c))) afterHour = false;
    i += n;
  }
  return out;
}

}  // namespace veltrane::watermark
