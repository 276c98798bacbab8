#pragma once
// Watches a folder (and its subfolders) through inotify and reports every file that was closed
// after writing or moved in. New subfolders are watched as they appear and the files already in
// them reported, so a folder moved in with its documents loses none.
//
//   DirectoryMonitor monitor([&queue](const std::string& path) { queue.Offer(path); });
//   monitor.Start("/srv/in", /*subtree=*/true);   // throws std::runtime_error
//   ...
//   monitor.Stop();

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
  void Start(const std::filesystem::path& folder, bool subtree);
  void Stop();

 private:
  void Loop();
  void Watch(const std::filesystem::path& folder, bool report_files);

  Arrival arrival_;
  bool subtree_ = false;
  int inotify_ = -1;
  int wake_ = -1;  // eventfd that ends the loop
  std::unordered_map<int, std::filesystem::path> folders_;  // watch descriptor -> folder
  std::thread thread_;
};

}  // namespace veltrane::hotdir
