#pragma once
// Watches a folder (and its subfolders) through inotify and reports every file that was closed
// after writing or moved in. New subfolders are watched as they appear and the files already in
// them reported, so a folder moved in with its documents loses none. Where inotify cannot watch
// (network shares, the watch limit reached) or when asked, the folders are scanned every second
// instead, and a file that is new or changed since the last scan is reported.
//
//   DirectoryMonitor monitor([&queue](const std::string& path) { queue.Offer(path); });
//   monitor.Start("/srv/in", /*subtree=*/true);   // throws std::runtime_error
//   ...
//   monitor.Stop();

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

 private:
  void Loop();
  void PollLoop();
  void Scan(bool report);
  void Watch(const std::filesystem::path& folder, bool report_files);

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
  std::unordered_map<int, std::filesystem::path> folders_;  // watch descriptor -> folder
  std::thread thread_;
};

}  // namespace veltrane::hotdir
