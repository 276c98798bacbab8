/*
 * Checks the hot folder's daily log files. Records go to one file per local day, named
 * year_month_day with two digits each, in a folder created on demand. Each record is the bracketed
 * timestamp, two spaces and the message, with CRLF added only by the rule that LineBreakRule pins
 * down.
 */
#include "hotdir/file_logs.h"

#include <regex>

#include "tests/platform/home_fixture.h"

namespace veltrane::hotdir {
namespace {

using std::chrono::system_clock;

class FileLogsTest : public testing::TempHome {
 protected:
  static system_clock::time_point Local(int y, int mon, int d, int h, int min, int s) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mon - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = min;
    tm.tm_sec = s;
    // -1 lets mktime decide on daylight saving, so 9:30 stays 9:30 in either season.
    tm.tm_isdst = -1;
    return system_clock::from_time_t(std::mktime(&tm));
  }
};

TEST_F(FileLogsTest, RecordsOfADayShareItsFileEachOnItsOwnLine) {
  // Neither "logs" nor "deep" exists yet; the first write must create both.
  const auto folder = home_ / "logs" / "deep";  // created with its parents
  const auto t = Local(2024, 5, 17, 9, 30, 5);
  TFileLogs::WriteHotDirectoryLog(folder, "Hot Folder: Service started", t);
  TFileLogs::WriteHotDirectoryLog(folder, "Hot Folder: Converted: a.docx", t);
  TFileLogs::WriteHotDirectoryLog(folder, "next day", Local(2024, 5, 18, 0, 0, 0));
  const std::string stamp = TFileLogs::DateTimeText(t);
  EXPECT_EQ(stamp, "05/17/24 09:30:05");  // the C locale's short date and long time
  EXPECT_EQ(ReadFile(folder / "24_05_17.log"), "[" + stamp + "]  Hot Folder: Service started\r\n[" + stamp +
                                                    "]  Hot Folder: Converted: a.docx\r\n");
  // A timestamp exactly at midnight is written as the date alone.
  EXPECT_EQ(ReadFile(folder / "24_05_18.log"), "[05/18/24]  next day\r\n");  // midnight: no time
}

TEST_F(FileLogsTest, LineBreakRule) {
  // The cases fit a break being added only when more than two characters follow the last carriage
  // return, or the start: "abc" has three, "ab\rc" one, "done\r\n" one.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"ab", false},           {"abc", true},          {"done\r\n", false}, {"a\rbcd", true},
      {"ab\rc", false},        {"", false},            {"x\r\nmore text", true},
  };
  for (const auto& [message, breaks] : cases) {
    const std::string r = TFileLogs::Record("t", message);
    EXPECT_EQ(r, "[t]  " + message + (breaks ? "\r\n" : "")) << message;
  }
}

TEST_F(FileLogsTest, AFolderThatCannotBeCreatedRaises) {
  // A file stands where a parent folder is needed, so creating the log folder fails.
  WriteFile(home_ / "file", "x");
  EXPECT_THROW(TFileLogs::WriteHotDirectoryLog(home_ / "file" / "sub", "m"), std::runtime_error);
}

}  // namespace
}  // namespace veltrane::hotdir
