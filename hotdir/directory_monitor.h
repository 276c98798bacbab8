#pragma once
// Watches a folder (and its subfolders) through inotify and reports every file that was closed
// after writing or moved in. New subfolders are watched as they appear and the files already in
// them reported, so a folder moved in with its documents loses none. Where inotify cannot watch
// (network shares, the watch limit reached) or when asked, the folders are scanned every second
// instead, and a file that is new or changed since the last scan is reported. When the system
// drops changes (its event queue overflowed), the watched tree is scanned again and every file
// that arrived or changed since the start is reported, so none is lost; a file reported twice
// costs nothing, the queue takes each state once.
//
//   DirectoryMonitor monitor([&queue](const std::string& path) { queue.Offer(path); });
//   monitor.Start("/srv/in", /*subtree=*/true);   // throws std::runtime_error
//   ...
//   monitor.Stop();

#include <time.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <unordered_map>

namespace veltrane::hotdir {

class DirectoryMonitor {
 public:
  using Arrival = std::function<void(const std::string& path)>;
  explicit DirectoryMonitor(Arrival arrival) : arrival_(std::move(arrival)) {}
  ~DirectoryMonitor() { Stop(); }
  DirectoryMonitor(const DirectoryMonitor&) = delete;
  DirectoryMonitor& operator=(const DirectoryMonitor&) = delete;

  // The folder is used exactly as given (no change of letter case). Throws when it cannot be watched.
  void Start(const std::filesystem::path& folder, bool subtree, bool polling = false);
  bool Polling() const { return polling_; }
  void Stop();
  // Handles a lost-changes report as if the system had sent one (the system's queue limit can
  // only be lowered by the administrator, so tests inject it).
  void InjectQueueOverflow();

 private:
  void Loop();
  void PollLoop();
  void Scan(bool report);
  void Watch(const std::filesystem::path& folder, bool report_files, bool recent_only = false);
  void Rescan();
  bool Recent(const std::filesystem::path& file) const;

  Arrival arrival_;
  bool subtree_ = false;
  bool polling_ = false;
  std::filesystem::path root_;
  struct Seen {
    std::uintmax_t size;
    std::filesystem::file_time_type time;
  };
  std::unordered_map<std::string, Seen> seen_;  // polling: the files of the last scan
  int inotify_ = -1;
  int wake_ = -1;  // eventfd that ends the loop
  int overflow_ = -1;  // eventfd: an injected lost-changes report
  timespec started_{};  // files changed since then count as arrivals in a rescan
  std::unordered_map<int, std::filesystem::path> folders_;  // watch descriptor -> folder
  std::thread thread_;
};

}  // namespace veltrane::hotdir
