/*
 * Writes the hot-folder log. WriteHotDirectoryLog names the day's file from the local date, builds
 * one record from DateTimeText and Record, and appends it under a mutex shared by every caller in
 * the process. The three message builders compose their text from language-table entries through
 * FormatMessage.
 */
#include "hotdir/file_logs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <stdexcept>

#include "settings/language.h"

namespace veltrane::hotdir {

namespace fs = std::filesystem;
using std::chrono::system_clock;

namespace {

// localtime_r fills a tm owned by the caller, so threads logging at the same time do not share the
// C library's static result.
std::tm LocalTime(system_clock::time_point when) {
  const std::time_t t = system_clock::to_time_t(when);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  return tm;
}

std::string Format(const std::tm& tm, const char* format) {
  char buf[128];
  // strftime returns 0 when the text does not fit in 128 bytes, which gives an empty string.
  return std::string(buf, std::strftime(buf, sizeof buf, format, &tm));
}

}  // namespace

std::string TFileLogs::FileNameFor(system_clock::time_point when) { return Format(LocalTime(when), "%y_%m_%d") + ".log"; }

std::string TFileLogs::DateTimeText(system_clock::time_point when) {
  const std::tm tm = LocalTime(when);
  // The milliseconds within the second are needed because a moment such as 00:00:00.250 must still
  // show its time.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count() % 1000;
  // Only a moment exactly at local midnight, to the millisecond, gets the date alone.
  if (tm.tm_hour == 0 && tm.tm_min == 0 && tm.tm_sec == 0 && ms == 0) return Format(tm, "%x");
  return Format(tm, "%x %X");
}

std::string TFileLogs::Record(const std::string& date_time, const std::string& message) {
  std::string record = "[" + date_time + "]  " + message;
  const size_t cr = message.find('\r');
  // p is where the text after the first CR starts, or 0 when there is none. For "done\r\n", cr =
  // 4, p = 5 and n = 6, so 5 < 4 fails and no second line end is added; for "done", 0 < 2 holds
  // and CR LF is added.
  const long p = cr == std::string::npos ? 0 : static_cast<long>(cr) + 1;
  const long n = static_cast<long>(message.size());
  if (p < n - 2) record += "\r\n";
  return record;
}

void TFileLogs::WriteHotDirectoryLog(const fs::path& folder, const std::string& message) {
  WriteHotDirectoryLog(folder, message, system_clock::now());
}

void TFileLogs::WriteHotDirectoryLog(const fs::path& folder, const std::string& message,
                                     system_clock::time_point when) {
  const fs::path file = folder / FileNameFor(when);
  std::error_code ec;
  // This succeeds when the folder exists already; only a real failure sets ec.
  fs::create_directories(folder, ec);
  if (ec) throw std::runtime_error("Cannot create the log folder \"" + folder.string() + "\": " + ec.message());
  // Appending gives the same file as opening it, seeking to its end and writing. Workers side by
  // side write one record at a time, so a record split over several writes stays whole.
  static std::mutex writing;
  std::lock_guard<std::mutex> lock(writing);
  // O_APPEND puts every write at the file's end, even when another process is writing too.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("Cannot open the log file \"" + file.string() + "\": " + std::strerror(errno));
  const std::string record = Record(DateTimeText(when), message);
  size_t done = 0;
  while (done < record.size()) {
    // A short write continues from where it stopped and EINTR retries; any other error, or 0 bytes
    // written, closes the file and throws with the errno saved before close could change it.
    const ssize_t w = ::write(fd, record.data() + done, record.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      const int err = errno;
      ::close(fd);
      throw std::runtime_error("Cannot write the log file \"" + file.string() + "\": " + std::strerror(err));
    }
    done += static_cast<size_t>(w);
  }
  ::close(fd);
}

std::string HotDirectoryStartedMessage() {
  using settings::LangString;
  // Entry 100 is the format, with entry 140 and the message's own entry as its arguments.
  return settings::FormatMessage(LangString(100), {LangString(140), LangString(145), "", ""});
}

std::string HotDirectoryStoppedMessage() {
  using settings::LangString;
  return settings::FormatMessage(LangString(100), {LangString(140), LangString(146), "", ""});
}

std::string HotDirectoryConvertedMessage(const std::string& file_name) {
  using settings::LangString;
  return settings::FormatMessage(LangString(100), {LangString(140), LangString(149) + file_name, "", "", ""});
}

}  // namespace veltrane::hotdir
