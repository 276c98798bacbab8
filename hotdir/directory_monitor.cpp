/*
 * Watches a folder for arriving files, either through inotify or, when that cannot be set up or
 * polling is asked for, by scanning every second on a thread of its own. Start stops any earlier
 * watch and creates two eventfds, one that ends the thread and one that carries an injected
 * overflow. It then either seeds the scan list or adds inotify watches, and starts Loop or
 * PollLoop. Loop maps each event's watch descriptor through folders_ to its folder and hands file
 * paths to arrival_; Watch adds descriptors recursively, and Rescan recovers after lost events.
 * Stop must join the thread before the descriptors it polls are closed.
 */
#include "hotdir/directory_monitor.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <system_error>

namespace veltrane::hotdir {
namespace fs = std::filesystem;

namespace {
// Close-after-writing and moved-in mark a finished file; create is needed to see new subfolders;
// delete-self tells that a watched folder went away.
constexpr uint32_t kFileEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE_SELF;
}

void DirectoryMonitor::Start(const fs::path& folder, bool subtree, bool polling) {
  // Ends any running thread and closes the earlier descriptors, so Start may be called again on
  // the same object.
  Stop();
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) throw std::runtime_error("The folder \"" + folder.string() + "\" does not exist");
  wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  overflow_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  ::clock_gettime(CLOCK_REALTIME, &started_);
  if (wake_ < 0 || overflow_ < 0) throw std::runtime_error("Cannot watch \"" + folder.string() + "\": " + std::strerror(errno));
  subtree_ = subtree;
  root_ = folder;
  polling_ = polling;
  int wd = -1;
  if (!polling_) {
    inotify_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (inotify_ >= 0) wd = ::inotify_add_watch(inotify_, folder.c_str(), kFileEvents);
    // Without inotify or a watch, for instance when the watch limit is reached, the monitor falls
    // back to scanning rather than failing.
    if (wd < 0) {
      std::cerr << "veltrane: cannot watch " << folder << " for changes (" << std::strerror(errno)
                << "); looking every second instead\n";
      if (inotify_ >= 0) ::close(inotify_);
      inotify_ = -1;
      polling_ = true;
    }
  }
  if (polling_) {
    seen_.clear();
    Scan(false);  // what is there already is not an arrival
    thread_ = std::thread([this] { PollLoop(); });
    return;
  }
  folders_.clear();
  // The root's own descriptor; subfolders are added below, and each call to Watch descends further
  // by itself.
  folders_[wd] = folder;
  if (subtree_) {
    for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
         it.increment(ec)) {
      std::error_code sec;
      // Subfolders already there are watched without reporting their files, because like the
      // root's files they were there before the start; links to folders are not followed, so a
      // link back up cannot loop.
      if (it->is_directory(sec) && !it->is_symlink(sec)) Watch(it->path(), false);
    }
  }
  thread_ = std::thread([this] { Loop(); });
}

void DirectoryMonitor::Stop() {
  if (thread_.joinable()) {
    const uint64_t one = 1;
    (void)!::write(wake_, &one, sizeof one);
    thread_.join();
  }
  // Closed only after the join, because the thread polls these descriptors until it returns.
  if (inotify_ >= 0) ::close(inotify_);
  if (wake_ >= 0) ::close(wake_);
  if (overflow_ >= 0) ::close(overflow_);
  inotify_ = wake_ = overflow_ = -1;
  folders_.clear();
}

void DirectoryMonitor::InjectQueueOverflow() {
  const uint64_t one = 1;
  // Loop handles this like a lost-changes report; in polling mode nothing reads this descriptor.
  if (overflow_ >= 0) (void)!::write(overflow_, &one, sizeof one);
}

// Changed since the start, by its status-change time (set by writing, creating and renaming, so
// a file moved in with an old modification time counts). The file system's clock runs up to a
// tick behind the system's, hence the allowance.
bool DirectoryMonitor::Recent(const fs::path& file) const {
  struct stat st{};
  if (::stat(file.c_str(), &st) != 0) return false;
  constexpr long kTick = 50'000'000;  // ns
  // Both times are in nanoseconds. For example, with a start at 10.000 s the bound is 9.950 s, so
  // a file changed at 9.970 s still counts.
  const long long at = st.st_ctim.tv_sec * 1'000'000'000LL + st.st_ctim.tv_nsec;
  const long long since = started_.tv_sec * 1'000'000'000LL + started_.tv_nsec - kTick;
  return at >= since;
}

// After lost changes: watches for subfolders made meanwhile, and every file that arrived since the
// start reported again.
void DirectoryMonitor::Rescan() {
  if (subtree_) {
    // Watching the root again keeps its descriptor and walks the whole tree, reporting recent
    // files and adding watches for folders made while events were lost.
    Watch(root_, true, true);
    return;
  }
  std::error_code ec;
  for (fs::directory_iterator it(root_, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::error_code sec;
    // Without subfolders, only the root's own files are checked.
    if (it->is_regular_file(sec) && Recent(it->path())) arrival_(it->path().string());
  }
}

// Adds a watch for a subfolder and its own subfolders; with `report_files`, files already there
// are reported (they may have been written before the watch existed), with `recent_only` only
// those changed since the start. A folder watched already keeps its watch.
void DirectoryMonitor::Watch(const fs::path& folder, bool report_files, bool recent_only) {
  // Adding a watch for a folder that is already watched gives back its descriptor, so folders_
  // keeps one entry per folder.
  const int wd = ::inotify_add_watch(inotify_, folder.c_str(), kFileEvents);
  if (wd < 0) {
    std::cerr << "veltrane: cannot watch " << folder << ": " << std::strerror(errno) << "\n";
    return;
  }
  folders_[wd] = folder;
  std::error_code ec;
  for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::error_code sec;
    if (it->is_directory(sec) && !it->is_symlink(sec)) Watch(it->path(), report_files, recent_only);
    else if (report_files && it->is_regular_file(sec) && (!recent_only || Recent(it->path())))
      arrival_(it->path().string());
  }
}

void DirectoryMonitor::Scan(bool report) {
  std::unordered_map<std::string, Seen> now;
  std::error_code ec;
  const auto options = fs::directory_options::skip_permission_denied;
  const auto visit = [&](const fs::directory_entry& entry) {
    std::error_code sec;
    if (!entry.is_regular_file(sec)) return;
    const Seen seen{entry.file_size(sec), entry.last_write_time(sec)};
    const std::string path = entry.path().string();
    const auto before = seen_.find(path);
    // Reported when new, or when its size or modification time changed since the last scan, so a
    // file still being written may be reported at several scans.
    if (report && (before == seen_.end() || before->second.size != seen.size || before->second.time != seen.time))
      arrival_(path);
    now.emplace(path, seen);
  };
  if (subtree_) {
    for (fs::recursive_directory_iterator it(root_, options, ec), end; !ec && it != end; it.increment(ec)) visit(*it);
  } else {
    for (fs::directory_iterator it(root_, options, ec), end; !ec && it != end; it.increment(ec)) visit(*it);
  }
  // Replacing the map drops files that vanished, so one that comes back is reported as new.
  seen_ = std::move(now);
}

void DirectoryMonitor::PollLoop() {
  for (;;) {
    pollfd wake{wake_, POLLIN, 0};
    // Waits one second for the wake eventfd; a timeout (0) or an interrupted wait (-1) both lead
    // to a scan.
    const int n = ::poll(&wake, 1, 1000);
    if (n > 0) return;
    Scan(true);
  }
}

void DirectoryMonitor::Loop() {
  // Aligned so events can be read in place, and 16384 bytes holds many events per read.
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    pollfd fds[3] = {{inotify_, POLLIN, 0}, {wake_, POLLIN, 0}, {overflow_, POLLIN, 0}};
    if (::poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Waking is checked first, so a stop wins over pending events.
    if (fds[1].revents) return;
    if (fds[2].revents) {
      uint64_t count = 0;
      (void)!::read(overflow_, &count, sizeof count);
      Rescan();
    }
    if (!(fds[0].revents & POLLIN)) continue;
    const ssize_t n = ::read(inotify_, buffer, sizeof buffer);
    if (n <= 0) continue;
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      // Each record is the fixed header plus len bytes of padded name, so the next one starts
      // sizeof(inotify_event) + len further on.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      // An overflow event belongs to no folder; the rescan stands in for every event lost.
      if (event->mask & IN_Q_OVERFLOW) {
        std::cerr << "veltrane: the hot folder had more changes than the system could report; looking at all of it again\n";
        Rescan();
        continue;
      }
      const auto folder = folders_.find(event->wd);
      if (folder == folders_.end()) continue;
      // IN_IGNORED comes when the system drops a watch, for instance for a deleted folder, and the
      // descriptor may be reused later, so its entry goes.
      if (event->mask & (IN_DELETE_SELF | IN_IGNORED)) {
        folders_.erase(folder);
        continue;
      }
      // Events about the watched folder itself carry no name.
      if (event->len == 0) continue;
      const fs::path path = folder->second / event->name;
      if (event->mask & IN_ISDIR) {
        // A folder created or moved in gets watches, and the files already inside are reported,
        // since they may have been written before its watch existed.
        if (subtree_ && (event->mask & (IN_CREATE | IN_MOVED_TO))) Watch(path, true);
      } else if (event->mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) {
        arrival_(path.string());
      }
    }
  }
}

}  // namespace veltrane::hotdir
