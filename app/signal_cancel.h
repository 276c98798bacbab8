#pragma once
// SIGINT and SIGTERM as a request to stop, for the runs without a window: the signals are
// blocked in every thread the program starts afterwards and taken by one watcher thread, which
// calls `stop` once per signal. Create it before any other thread; the old mask and handling
// come back when it goes.
//
//   SignalCancel signals([&run] { run.Cancel(); });

#include <signal.h>

#include <atomic>
#include <functional>
#include <thread>

namespace veltrane::app {

class SignalCancel {
 public:
  explicit SignalCancel(std::function<void()> stop);
  ~SignalCancel();
  SignalCancel(const SignalCancel&) = delete;
  SignalCancel& operator=(const SignalCancel&) = delete;

  bool Signalled() const { return signalled_; }

 private:
  std::function<void()> stop_;
  sigset_t old_mask_{};
  std::atomic<bool> done_{false};
  std::atomic<bool> signalled_{false};
  std::thread watcher_;
};

}  // namespace veltrane::app
