/*
 * Builds one job-list row from a path: MakeJob checks the path with stat, then fills the caption,
 * status, size, modification time, icon and file identity using the formatting helpers here. The
 * thousands separator comes from the user's numeric locale and is cached for every later size
 * text. Times use local time, and the modification time is kept twice: as locale text for display
 * and as a fractional day count for sorting.
 */
#include "app/job.h"

#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>

#include "settings/language.h"

namespace veltrane::app {

namespace {

// Read once: opening the user's locale costs more than the rest of a row.
const std::string& ThousandsSeparator() {
  static const std::string sep = [] {
    // An empty locale name takes LC_NUMERIC from the environment, so the user's separator is found
    // even though the program's own numeric locale is "C".
    const locale_t loc = ::newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    // When the locale cannot be opened, the separator is empty and sizes show their digits
    // unseparated.
    if (!loc) return std::string();
    const char* text = ::nl_langinfo_l(THOUSEP, loc);
    std::string s = text ? text : "";
    ::freelocale(loc);
    return s;
  }();
  return sep;
}

std::string LocalDateTimeText(std::time_t t) {
  std::tm tm{};
  ::localtime_r(&t, &tm);
  char buf[128];
  // strftime returns 0 when the text does not fit, which yields an empty string rather than
  // garbage.
  const size_t n = std::strftime(buf, sizeof buf, "%x %X", &tm);
  return std::string(buf, n);
}

bool Blank(const std::string& s) {
  // An empty string also counts as blank. Bytes above 127 stay non-blank because they are compared
  // as unsigned.
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return c <= ' '; });
}

}  // namespace

int IconForExtension(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  // The extension is upper-cased so ".Txt" and ".txt" match. A path without an extension falls
  // through to the document icon.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
  if (ext == ".DOT") return kIconTemplate;
  if (ext == ".WRI") return kIconWrite;
  if (ext == ".TXT") return kIconText;
  return kIconDocument;
}

std::string SizeText(std::uint64_t bytes) {
  // Integer division then +1: 1,048,576 bytes gives 1025, and with a "," separator the loop makes
  // "1,025", inserting before index 1 because (4 - 1) % 3 == 0.
  const std::string digits = std::to_string(bytes / 1024 + 1);
  const std::string& sep = ThousandsSeparator();
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += sep;
    out += digits[i];
  }
  return out + " KB";
}

std::string FinishTimeText(std::int64_t unix_seconds) {
  const std::time_t t = static_cast<std::time_t>(unix_seconds);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  char buf[32];
  const size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return std::string(buf, n);
}

std::optional<Job> MakeJob(const std::string& path) {
  if (Blank(path)) return std::nullopt;
  struct stat st{};
  // stat follows symbolic links, so a link to a regular file is accepted and Device/Inode name the
  // target.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  Job job;
  job.Caption = std::filesystem::path(path).filename().string();
  job.JobStatus = settings::LangString(21);
  job.JobPath = path;
  job.JobSizeBytes = static_cast<std::uint64_t>(st.st_size);
  job.JobSizeText = SizeText(job.JobSizeBytes);
  // Only whole seconds are shown here. JobModifiedValue also adds the nanoseconds, so files
  // written within one second still sort apart.
  job.JobModifiedText = LocalDateTimeText(st.st_mtim.tv_sec);
  // 25569 days lie between 30 December 1899 and 1 January 1970.
  job.JobModifiedValue = 25569.0 + (static_cast<double>(st.st_mtim.tv_sec) + st.st_mtim.tv_nsec / 1e9) / 86400.0;
  job.Icon = IconForExtension(path);
  job.Device = st.st_dev;
  job.Inode = st.st_ino;
  return job;
}

}  // namespace veltrane::app
