#pragma once
// SIGINT and SIGTERM for the runs without a window: the first asks the run to stop cleanly, the
// second forces the stop. The signals are blocked in every thread the program starts afterwards
// and taken by one watcher thread, which calls `stop` on the first and `force` on the second.
// Create it before any other thread; the old mask and handling come back when it goes.
//
//   ForcedStop forced(batch_exit_code::kCancelled);
//   SignalCancel signals([&run] { run.Cancel(); }, [&forced] { forced.Now(); });
//   forced.SetRecord([&] { WriteTheLogs(run.Abandon()); });   // while the run is active

#include <signal.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace veltrane::app {

class SignalCancel {
 public:
  explicit SignalCancel(std::function<void()> stop, std::function<void()> force = {});
  ~SignalCancel();
  SignalCancel(const SignalCancel&) = delete;
  SignalCancel& operator=(const SignalCancel&) = delete;

  bool Signalled() const { return signalled_; }

 private:
  std::function<void()> stop_;
  std::function<void()> force_;
  sigset_t old_mask_{};
  std::atomic<bool> done_{false};
  std::atomic<bool> signalled_{false};
  std::thread watcher_;
};

// The stop a user forces when the clean one takes too long: the word processors and the printer's
// converters this process started end at once, the run records what its logs must keep, the
// temporary files go, and the process ends with the run's exit code. Nothing waits for the run's
// threads, which may be stuck in the word processor.
class ForcedStop {
 public:
  explicit ForcedStop(int exit_code) : exit_code_(exit_code) {}

  // While a run is active: `record` writes its logs as a stopped run's (called on the watcher's
  // thread once the children are gone); `discard`, called once no write of the run can complete
  // any more, removes what its work in progress may have left at its outputs.
  void SetRecord(std::function<void()> record, std::function<void()> discard = {});
  // Clears the record and is held while the run writes its own closing records, so that a forced
  // stop waits for them instead of cutting them short.
  std::unique_lock<std::mutex> Closing();
  [[noreturn]] void Now();

 private:
  std::mutex mutex_;
  std::function<void()> record_;
  std::function<void()> discard_;
  const int exit_code_;
};

}  // namespace veltrane::app
