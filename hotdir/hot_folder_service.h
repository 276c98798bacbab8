#pragma once
// The hot folder without a window: documents that arrive in the input folder (and, when asked,
// its subfolders) are converted into the output folder, recorded in the daily hot-folder log and,
// when asked, deleted once their PDF is good. Given one converter, files are converted one at a
// time; given several, that many side by side, one worker per converter, each file by one of them.
//
//   HotFolderService service(converter);   // or service({&c1, &c2})
//   service.Start({.input = "/srv/in", .output = "/srv/out", .log = "/srv/log"});   // throws
//   ...
//   service.Stop();   // the file in progress is finished (or cancelled), the stop record written

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "hotdir/directory_monitor.h"
#include "hotdir/pending_files.h"

namespace veltrane::hotdir {

// One document into a finished PDF (printed and post-processed); the same conversion as a batch
// run's. Tests substitute it.
class HotFileConverter {
 public:
  virtual ~HotFileConverter() = default;
  // True when the finished PDF is at `output`; otherwise `reason` says why.
  virtual bool ConvertFile(const std::filesystem::path& document, const std::filesystem::path& output,
                           const std::atomic<bool>& cancel, std::string* reason) = 0;
  // Readies the word processor for the first file (starting one costs more than most documents
  // take); called on the worker when the service starts, before it takes a file. Throws with the
  // reason; the first file then starts one itself.
  virtual void WarmUp() {}
  // Ends the word processor (the service stopped).
  virtual void Finish() = 0;
};

struct HotFolderOptions {
  std::filesystem::path input, output, log;
  bool subfolders = false;
  bool delete_source = false;
  std::chrono::milliseconds quiet{2000};  // a file is taken once unchanged this long
  bool polling = false;                   // scan every second instead of inotify (network shares)
};

// The file names the service takes: the six document extensions (any case), at least two
// characters, not the word processor's "~$" owner files.
bool IsHotDocumentName(const std::string& file_name);
// The name as the log shows it: control characters (line breaks) become '?', so a file name
// cannot add records of its own.
std::string LoggedName(const std::string& file_name);

class HotFolderService {
 public:
  // `report` gets one line per handled file and per problem (the command line prints them).
  explicit HotFolderService(HotFileConverter& converter, std::function<void(const std::string&)> report = {});
  // One worker per converter (at least one); each converter is used by its worker only, and all
  // of them get Finish at a stop. `report` is then called from any worker, one call at a time.
  explicit HotFolderService(std::vector<HotFileConverter*> converters,
                            std::function<void(const std::string&)> report = {});
  ~HotFolderService();
  HotFolderService(const HotFolderService&) = delete;
  HotFolderService& operator=(const HotFolderService&) = delete;

  // Checks the folders (language strings 36, 37, 83 and 38 as the messages), writes the start
  // record and starts watching. A conversion still running from an earlier start is waited for
  // first. Throws std::runtime_error with the message.
  void Start(const HotFolderOptions& options);
  // Stops watching; with `cancel_current` the file in progress stops at its next look at the
  // printer, otherwise it runs to its end. Then the stop record is written and the word
  // processor ended. Files still waiting stay queued for the next start.
  void Stop(bool cancel_current = false);
  // A stop forced while the word processor is stuck, after which the process ends: the service
  // stops where it stands without waiting for its workers. The files in progress are recorded as
  // failed (cancelled), the stop record is written, and from then on the workers record nothing.
  void Abandon();
  // After Abandon, once no write of this process can complete any more: removes the PDFs that
  // the abandoned files' conversions wrote (incomplete, or without the output settings).
  void DiscardAbandoned();
  bool Running() const { return running_; }
  // Files reported but not yet taken (they stay queued for the next start of this service).
  std::size_t Waiting() const { return pending_ ? pending_->size() : 0; }

  std::size_t Converted() const { return converted_; }
  std::size_t Failed() const { return failed_; }

 private:
  void Work(HotFileConverter& converter);
  void WriteLog(const std::string& message);
  // Counts, reports and logs one file's end; with `progress_mutex_` held.
  void RecordOutcome(const std::string& source, const std::string& name, const std::filesystem::path& output,
                     bool ok, const std::string& reason);
  // False when the forced stop came first and the file was not begun.
  bool Handle(const ReadyFile& file, HotFileConverter& converter);
  std::filesystem::path OutputFor(const std::string& source);
  void Report(const std::string& line);
  void JoinWorkers();

  std::vector<HotFileConverter*> converters_;
  std::function<void(const std::string&)> report_;
  std::mutex report_mutex_;
  HotFolderOptions options_;
  std::unique_ptr<PendingFiles> pending_;
  DirectoryMonitor monitor_;
  std::vector<std::thread> workers_;
  std::atomic<bool> running_{false};
  std::atomic<bool> stop_{false};
  std::atomic<bool> cancel_{false};
  std::atomic<std::size_t> converted_{0}, failed_{0};
  // The files being converted, for a forced stop; guarded by `progress_mutex_`, as are the
  // records of the log from the start on.
  struct InProgress {
    std::string name;
    std::filesystem::path output;
    std::optional<std::filesystem::file_time_type> output_before;  // an older PDF of that name
  };
  std::mutex progress_mutex_;
  std::unordered_map<std::string, InProgress> in_progress_;
  bool abandoned_ = false;
  bool stop_recorded_ = false;
  // Output names for the life of the service: one source keeps its PDF name, a second source
  // with the same name gets "name (2).pdf". Claimed by the workers under `names_mutex_`.
  std::mutex names_mutex_;
  std::unordered_map<std::string, std::filesystem::path> outputs_;
  std::unordered_set<std::string> used_outputs_;
};

}  // namespace veltrane::hotdir
