#include "app/signal_cancel.h"

#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "platform/termination.h"

namespace veltrane::app {

SignalCancel::SignalCancel(std::function<void()> stop, std::function<void()> force)
    : stop_(std::move(stop)), force_(std::move(force)) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, &old_mask_);
  watcher_ = std::thread([this, set] {
    const timespec tick{0, 100 * 1000 * 1000};
    while (!done_) {
      if (sigtimedwait(&set, nullptr, &tick) <= 0) continue;
      if (signalled_.exchange(true) && force_) force_();
      else if (stop_) stop_();
    }
  });
}

SignalCancel::~SignalCancel() {
  done_ = true;
  watcher_.join();
  pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
}

void ForcedStop::SetRecord(std::function<void()> record, std::function<void()> discard) {
  std::lock_guard lock(mutex_);
  record_ = std::move(record);
  discard_ = std::move(discard);
}

std::unique_lock<std::mutex> ForcedStop::Closing() {
  std::unique_lock lock(mutex_);
  record_ = nullptr;
  discard_ = nullptr;
  return lock;
}

void ForcedStop::Now() {
  // First the children: a document that is still being laid out or printed stops here.
  platform::EndChildGroups();
  std::lock_guard lock(mutex_);  // a run writing its own closing records finishes them first
  std::cerr << "veltrane: stopped at once" << std::endl;
  try {
    if (record_) record_();
  } catch (const std::exception& e) {
    std::cerr << "veltrane: " << e.what() << "\n";
  } catch (...) {
  }
  platform::RemoveTemporaries();
  try {
    if (discard_) discard_();
  } catch (...) {
  }
  std::cerr << std::flush;
  std::fflush(nullptr);
  // Not exit(): the run's threads still hold what its destructors would free.
  _exit(exit_code_);
}

}  // namespace veltrane::app
