/*
 * Appends time-stamped lines to a daily log file in a folder that any thread may set. One mutex
 * guards the folder and each append, so lines from threads of this process do not interleave. Each
 * line ends in CRLF.
 */
#include "platform/diagnostic_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <mutex>

namespace veltrane::platform {

namespace fs = std::filesystem;

namespace {

std::mutex g_mutex;
fs::path g_folder;

std::string FormatNow(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  if (!::localtime_r(&now, &tm)) return {};
  char buf[64];
  // strftime returns 0 when the result does not fit, which gives an empty string.
  const size_t n = std::strftime(buf, sizeof buf, format, &tm);
  return std::string(buf, n);
}

bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

fs::path FileIn(const fs::path& folder) {
  const std::string date = FormatNow("%Y_%m_%d");
  // When no date can be formatted, every day shares one undated file.
  const std::string name = date.empty() ? "tarnwick3d.log" : "tarnwick3d " + date + ".log";
  // An empty folder means the current directory.
  return folder.empty() ? fs::path(name) : folder / name;
}

}  // namespace

void SetDiagnosticLogFolder(const fs::path& folder) {
  std::lock_guard guard(g_mutex);
  g_folder = folder;
}

fs::path DiagnosticLogFolder() {
  std::lock_guard guard(g_mutex);
  return g_folder;
}

fs::path DiagnosticLogFile() { return FileIn(DiagnosticLogFolder()); }

bool WriteDiagnosticLog(const std::string& message) {
  // Any exception from building the text or the path is swallowed, so logging never throws to the
  // caller.
  try {
    // Formatted before taking the lock, so the mutex covers only the file work.
    const std::string line = FormatNow("%Y-%m-%d %H:%M:%S") + ": " + message + "\r\n";
    std::lock_guard guard(g_mutex);
    const std::string name = FileIn(g_folder).string();
    const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // Appending gives the same file as rewriting it line by line, provided the last line
    // already ended with a line break.
    std::string text;
    const off_t size = ::lseek(fd, 0, SEEK_END);
    char last = '\n';
    // If the file ends mid-line, a CRLF goes first so that the new entry starts on its own line.
    if (size > 0 && ::pread(fd, &last, 1, size - 1) == 1 && last != '\n') text = "\r\n";
    text += line;
    WriteAll(fd, text);
    ::close(fd);
  } catch (...) {
  }
  return false;
}

}  // namespace veltrane::platform
