#include "app/signal_cancel.h"

#include <pthread.h>
#include <time.h>

namespace veltrane::app {

SignalCancel::SignalCancel(std::function<void()> stop) : stop_(std::move(stop)) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, &old_mask_);
  watcher_ = std::thread([this, set] {
    const timespec tick{0, 100 * 1000 * 1000};
    while (!done_) {
      if (sigtimedwait(&set, nullptr, &tick) > 0) {
        signalled_ = true;
        if (stop_) stop_();
      }
    }
  });
}

SignalCancel::~SignalCancel() {
  done_ = true;
  watcher_.join();
  pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
}

}  // namespace veltrane::app
