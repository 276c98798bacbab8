#pragma once
// The hot folder's queue: files reported by the monitor wait here until they are complete.
// A file is handed out once it is a regular file of more than 0 bytes whose size and
// modification time have not changed for the quiet period (a copy still being written is
// reported at once and grows). A path is queued once while it waits, and again only when it
// changed after it was handed out. Several workers may wait at once: a path handed to one is
// handed to no other until that one calls Done.
//
//   PendingFiles queue(std::chrono::seconds(2));
//   queue.Offer("/srv/in/a.docx");                       // any thread
//   while (auto file = queue.WaitForReady(stop)) { ...; queue.Done(*file); }

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace veltrane::hotdir {

// What the file looked like: the source is deleted only when it still looks the same.
struct FileState {
  off_t size = -1;
  timespec mtime{};
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileState& o) const {
    return size == o.size && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec &&
           device == o.device && inode == o.inode;
  }
};
// Nothing when the path is not a regular file (missing, a folder, a FIFO, a device).
std::optional<FileState> RegularFileState(const std::string& path);

struct ReadyFile {
  std::string path;
  FileState state;
};

class PendingFiles {
 public:
  explicit PendingFiles(std::chrono::milliseconds quiet) : quiet_(quiet) {}

  void Offer(const std::string& path);
  // The file that became complete first (a burst comes out in arrival order); nothing once `stop`
  // is set (call Wake after setting it). Each call looks only at the files that are due.
  std::optional<ReadyFile> WaitForReady(const std::atomic<bool>& stop);
  // The file was handled in this state; an event for it in that state queues nothing. Every file
  // handed out must come back here or through PutBack.
  void Done(const ReadyFile& file);
  // The file was not handled after all: it waits again, ready at once (a version reported while
  // it was out keeps its own quiet period).
  void PutBack(const ReadyFile& file);
  void Wake();
  // The files waiting to be taken; not those handed out, nor an event for a file in the state it
  // was taken or handled in (the word processor opening a document for writing reports one).
  std::size_t size() const;

 private:
  using Clock = std::chrono::steady_clock;
  // Paths by the time they are next looked at; equal times keep their arrival order.
  using DueTimes = std::multimap<Clock::time_point, std::string>;
  struct Entry {
    FileState state;
    Clock::time_point since;  // when `state` was first seen
    // Its place in `due_`; none while a worker converts the path (it is looked at after Done).
    std::optional<DueTimes::iterator> slot;
  };

  void ScheduleLook(const std::string& path, Entry& entry, Clock::time_point at);
  void Unschedule(Entry& entry);
  // What is due next for an entry in this state, seen at `now`.
  Clock::time_point NextLook(const Entry& entry, Clock::time_point now) const;
  void PruneHandled();
  // The path is handed out or was handled in this very state: an event for it is nothing new.
  bool Taken(const std::string& path, const FileState& state) const;

  const std::chrono::milliseconds quiet_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  DueTimes due_;
  std::unordered_map<std::string, Entry> waiting_;
  // The state each path was handled in, kept while that file is still there unchanged (a late or
  // repeated event for it then queues nothing); pruned when it has doubled since the last prune.
  std::unordered_map<std::string, FileState> handled_;
  std::size_t prune_at_ = 64;
  std::unordered_map<std::string, FileState> in_progress_;  // handed out (in that state), not yet back
};

}  // namespace veltrane::hotdir
