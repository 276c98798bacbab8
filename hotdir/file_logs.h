#pragma once
// The hot-directory log: one file per day, "yy_mm_dd.log", in the folder the user chose for it.
// Each record is "[<date and time>]  <message>" and its language follows the language file.

#include <chrono>
#include <filesystem>
#include <string>

namespace veltrane::hotdir {

class TFileLogs {
 public:
  // Appends one record to the day's file in `folder`, creating the folder with its parents.
  // Throws std::runtime_error when the folder or file cannot be created or written.
  static void WriteHotDirectoryLog(const std::filesystem::path& folder, const std::string& message);

  // The same at a given moment (the day's file and the record's time follow it).
  static void WriteHotDirectoryLog(const std::filesystem::path& folder, const std::string& message,
                                   std::chrono::system_clock::time_point when);

  // "yy_mm_dd.log" for the local date of `when`.
  static std::string FileNameFor(std::chrono::system_clock::time_point when);
  // The locale's date and time ("%x %X"); the time is left out at exactly midnight.
  static std::string DateTimeText(std::chrono::system_clock::time_point when);
  // The record for a message: "[" time "]  " message, and CR LF unless the first CR of the
  // message lies within its last three characters or the message has at most two characters.
  static std::string Record(const std::string& date_time, const std::string& message);
};

// The three messages of the service, built from the language table (entries 100, 140, 145,
// 146, 149).
std::string HotDirectoryStartedMessage();
std::string HotDirectoryStoppedMessage();
std::string HotDirectoryConvertedMessage(const std::string& file_name);

}  // namespace veltrane::hotdir
