#pragma once
// One row of the job list: a document to convert and what the last run made of it.
//
//   std::optional<Job> job = MakeJob("/home/ann/letter.docx");   // nothing for a folder or a missing file
//   job->Icon == kIconDocument; job->JobSizeText == "3 KB";

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace veltrane::app {

// Image indices of the list's icons.
constexpr int kIconDocument = 0;  // .doc .docx .rtf and any other extension
constexpr int kIconTemplate = 1;  // .dot
constexpr int kIconWrite = 2;     // .wri
constexpr int kIconConverted = 3;
constexpr int kIconFailed = 4;
constexpr int kIconText = 5;      // .txt
constexpr int kIconSortAscending = 10;
constexpr int kIconSortDescending = 11;
constexpr int kIconConverting = 12;

struct Job {
  std::string Caption;          // the file name with extension
  std::string JobStatus;        // language string 21 when added, then the run's status text
  std::string JobSizeText;      // floor(bytes / 1024) + 1 with thousands separators, " KB"
  std::string JobModifiedText;  // last write, local time, the locale's date and time
  std::string JobPath;          // exactly as added
  std::uint64_t JobSizeBytes = 0;
  double JobModifiedValue = 0;  // days since 30 December 1899, fraction = time of day
  std::string JobOutputPath;    // empty until the job has been run
  std::string JobFinishTime;    // "YYYY-MM-dd HH:mm:ss" of the last run, empty until run
  int Icon = kIconDocument;
  // Which file the row names, so that two spellings of one file are one job.
  dev_t Device = 0;
  ino_t Inode = 0;

  bool HasRun() const { return !JobOutputPath.empty() && !JobFinishTime.empty(); }
};

// The row for a path; nothing when the path is blank, missing or not a regular file (a folder, a
// FIFO or a device would block or fail the word processor).
std::optional<Job> MakeJob(const std::string& path);

// The icon a document kind shows before a run.
int IconForExtension(const std::string& path);
// "1 KB" for 0 bytes, "2 KB" for 1024, "1,000 KB" with the locale's thousands separator.
std::string SizeText(std::uint64_t bytes);
// The local time "YYYY-MM-dd HH:mm:ss" that a run writes as JobFinishTime.
std::string FinishTimeText(std::int64_t unix_seconds);

}  // namespace veltrane::app
