#include "hotdir/pending_files.h"

#include <sys/stat.h>

#include <algorithm>

namespace veltrane::hotdir {

namespace {
// How often waiting files are looked at again without an event (a 0-byte file filled later
// through a descriptor that was already open reports nothing).
constexpr std::chrono::milliseconds kRecheck{500};
}  // namespace

std::optional<FileState> RegularFileState(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FileState{st.st_size, st.st_mtim, st.st_dev, st.st_ino};
}

void PendingFiles::Offer(const std::string& path) {
  // Looked at now, so the quiet period runs while the worker is busy with another file.
  const FileState state = RegularFileState(path).value_or(FileState{});
  const auto now = std::chrono::steady_clock::now();
  std::lock_guard<std::mutex> lock(mutex_);
  const auto known = waiting_.find(path);
  if (known != waiting_.end()) {
    if (!(known->second.state == state)) known->second = Entry{state, now};
    return;
  }
  waiting_.emplace(path, Entry{state, now});
  order_.push_back(path);
  changed_.notify_all();
}

void PendingFiles::Wake() {
  std::lock_guard<std::mutex> lock(mutex_);
  changed_.notify_all();
}

std::size_t PendingFiles::size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return waiting_.size();
}

void PendingFiles::Done(const ReadyFile& file) {
  std::lock_guard<std::mutex> lock(mutex_);
  handled_[file.path] = file.state;
  in_progress_.erase(file.path);
  changed_.notify_all();  // a new state of this path may wait for it
}

std::optional<ReadyFile> PendingFiles::WaitForReady(const std::atomic<bool>& stop) {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stop) {
    const auto now = std::chrono::steady_clock::now();
    auto next = now + kRecheck;
    for (auto it = order_.begin(); it != order_.end();) {
      const std::string& path = *it;
      // Changed again while a worker converts it: it waits until that one is done.
      if (in_progress_.count(path)) {
        ++it;
        continue;
      }
      Entry& entry = waiting_.at(path);
      const auto state = RegularFileState(path);
      const auto handled = handled_.find(path);
      // Gone, not a regular file, or the very state already handled: nothing to do.
      if (!state || (handled != handled_.end() && handled->second == *state)) {
        waiting_.erase(path);
        it = order_.erase(it);
        continue;
      }
      if (!(entry.state == *state)) {
        entry.state = *state;
        entry.since = now;
      }
      if (state->size > 0 && now - entry.since >= quiet_) {
        ReadyFile ready{path, *state};
        in_progress_.insert(path);
        waiting_.erase(path);
        order_.erase(it);
        return ready;
      }
      if (state->size > 0) next = std::min(next, entry.since + quiet_);
      ++it;
    }
    changed_.wait_until(lock, next);
  }
  return std::nullopt;
}

}  // namespace veltrane::hotdir
