#pragma once
// `veltrane --batch OUTDIR (DOC... | --list FILE | --folder DIR [--filter MASKS] [--subfolders])
//                  [--merge OUT.pdf] [--log FILE.csv|FILE.txt]`
// A batch run without a window: one line per job on standard error (with a progress bar when it
// is a terminal), SIGINT/SIGTERM cancel (a second one stops at once), and exit codes of its own.

#include <atomic>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/document_converter.h"

namespace veltrane::app {

class ForcedStop;

namespace batch_exit_code {
constexpr int kAllConverted = 0;
constexpr int kNoGhostscript = 1;
constexpr int kAnotherInstance = 10;
constexpr int kUnexpectedFailure = 11;  // the reason is on standard error
constexpr int kSomeFailed = 12;         // also a failed merge or a log that could not be written
constexpr int kCancelled = 13;
constexpr int kBadArguments = 14;
}  // namespace batch_exit_code

inline constexpr int kMaxJobs = 16;
inline constexpr char kDefaultFilter[] = "*.docx,*.doc,*.dot,*.txt,*.rtf,*.wri";

struct BatchArguments {
  std::filesystem::path output_folder;
  std::vector<std::string> documents;
  std::filesystem::path list_file;
  std::filesystem::path folder;
  std::string filter = kDefaultFilter;
  bool subfolders = false;
  std::filesystem::path merge_target;
  std::filesystem::path log_file;
  int jobs = 1;  // conversions side by side
};

// The arguments after "--batch"; nothing, with the reason in `error`, when they do not fit the
// usage. Relative paths are resolved against the current folder.
std::optional<BatchArguments> ParseBatchArguments(const std::vector<std::string>& args, std::string* error);

// Builds the job list, runs it on a worker thread and writes the log; returns the exit code.
// `cancel` is the flag a signal watcher sets.
int RunBatch(const BatchArguments& arguments, DocumentConverter& converter, std::ostream& err, bool terminal,
             std::atomic<bool>& cancel);
// The same with one converter per job run side by side. While the run is active, `forced` (when
// given) writes the log of a run stopped where it stands.
int RunBatch(const BatchArguments& arguments, const std::vector<DocumentConverter*>& converters, std::ostream& err,
             bool terminal, std::atomic<bool>& cancel, ForcedStop* forced = nullptr);

// The whole entry with the program's converter and settings: `args` are those after "--batch".
int RunBatchCommandLine(const std::vector<std::string>& args);

}  // namespace veltrane::app
