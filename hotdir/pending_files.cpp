#include "hotdir/pending_files.h"

#include <sys/stat.h>

#include <algorithm>

namespace veltrane::hotdir {

namespace {
// How often an empty file is looked at again without an event (a 0-byte file filled later
// through a descriptor that was already open reports nothing).
constexpr std::chrono::milliseconds kRecheck{500};
}  // namespace

std::optional<FileState> RegularFileState(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FileState{st.st_size, st.st_mtim, st.st_dev, st.st_ino};
}

PendingFiles::Clock::time_point PendingFiles::NextLook(const Entry& entry, Clock::time_point now) const {
  // Not a regular file (size -1): looked at once more, then dropped. Empty: until it fills.
  if (entry.state.size < 0) return now;
  if (entry.state.size == 0) return now + kRecheck;
  return std::max(now, entry.since + quiet_);
}

void PendingFiles::ScheduleLook(const std::string& path, Entry& entry, Clock::time_point at) {
  Unschedule(entry);
  entry.slot = due_.emplace(at, path);
}

void PendingFiles::Unschedule(Entry& entry) {
  if (entry.slot) due_.erase(*entry.slot);
  entry.slot.reset();
}

bool PendingFiles::Taken(const std::string& path, const FileState& state) const {
  const auto busy = in_progress_.find(path);
  if (busy != in_progress_.end()) return busy->second == state;
  const auto handled = handled_.find(path);
  return handled != handled_.end() && handled->second == state;
}

void PendingFiles::Offer(const std::string& path) {
  // Looked at now, so the quiet period runs while the worker is busy with another file.
  const FileState state = RegularFileState(path).value_or(FileState{});
  const auto now = Clock::now();
  std::lock_guard<std::mutex> lock(mutex_);
  if (Taken(path, state)) {
    // Nothing new; a version reported before it went back to this state waits no longer.
    const auto stale = waiting_.find(path);
    if (stale != waiting_.end()) {
      Unschedule(stale->second);
      waiting_.erase(stale);
    }
    return;
  }
  auto [it, added] = waiting_.try_emplace(path, Entry{state, now, std::nullopt});
  Entry& entry = it->second;
  if (!added) {
    if (entry.state == state) return;
    entry.state = state;
    entry.since = now;
  }
  // A path a worker converts is looked at again when that one is done.
  if (added && in_progress_.count(path)) return;
  if (!added && !entry.slot) return;
  const bool first = due_.empty() || NextLook(entry, now) < due_.begin()->first;
  ScheduleLook(path, entry, NextLook(entry, now));
  if (first) changed_.notify_all();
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
  // Reported again while it was converted: looked at now (dropped when it is still the same).
  const auto again = waiting_.find(file.path);
  if (again != waiting_.end()) {
    ScheduleLook(file.path, again->second, Clock::now());
    changed_.notify_all();
  }
  if (handled_.size() >= prune_at_) PruneHandled();
}

void PendingFiles::PutBack(const ReadyFile& file) {
  std::lock_guard<std::mutex> lock(mutex_);
  in_progress_.erase(file.path);
  const auto now = Clock::now();
  auto [it, added] = waiting_.try_emplace(file.path, Entry{file.state, now - quiet_, std::nullopt});
  ScheduleLook(file.path, it->second, added ? now : NextLook(it->second, now));
  changed_.notify_all();
}

// Keeps the handled states of files still there unchanged: an event for one of them still queues
// nothing, and the map grows with the files left in the folder, not with all files ever handled.
// Run when the map has doubled, so its cost per handled file stays constant.
void PendingFiles::PruneHandled() {
  for (auto it = handled_.begin(); it != handled_.end();) {
    const auto now = RegularFileState(it->first);
    it = now && *now == it->second ? std::next(it) : handled_.erase(it);
  }
  prune_at_ = std::max<std::size_t>(64, 2 * handled_.size());
}

std::optional<ReadyFile> PendingFiles::WaitForReady(const std::atomic<bool>& stop) {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stop) {
    if (due_.empty()) {
      changed_.wait(lock);
      continue;
    }
    const auto now = Clock::now();
    const auto next = due_.begin();
    if (next->first > now) {
      // A copy: the wait reads its deadline after waking, when another thread may have
      // taken that entry out of `due_`.
      const Clock::time_point due = next->first;
      changed_.wait_until(lock, due);
      continue;
    }
    const std::string path = next->second;
    Entry& entry = waiting_.at(path);
    const auto state = RegularFileState(path);
    const auto handled = handled_.find(path);
    // Gone, not a regular file, or the very state already handled: nothing to do.
    if (!state || (handled != handled_.end() && handled->second == *state)) {
      Unschedule(entry);
      waiting_.erase(path);
      continue;
    }
    if (!(entry.state == *state)) {
      entry.state = *state;
      entry.since = now;
    }
    if (state->size > 0 && now - entry.since >= quiet_) {
      Unschedule(entry);
      waiting_.erase(path);
      in_progress_.emplace(path, *state);
      return ReadyFile{path, *state};
    }
    ScheduleLook(path, entry, NextLook(entry, now));
  }
  return std::nullopt;
}

}  // namespace veltrane::hotdir
