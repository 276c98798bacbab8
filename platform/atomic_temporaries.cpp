#include "platform/atomic_temporaries.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace veltrane::platform {
namespace {

// A fixed table, so that the handler neither allocates nor locks. Each slot is a sequence lock:
// an odd number while its owner changes it, so a reader that raced a change reads it again.
// More temporaries at once than slots is possible in principle; those are not removed on a signal.
constexpr int kSlots = 128;
constexpr std::size_t kPathMax = PATH_MAX;

struct Slot {
  std::atomic<std::uint32_t> seq{0};
  std::atomic<char> path[kPathMax];
};

Slot slots[kSlots];
std::atomic<bool> closing{false};
std::atomic<int> creating{0};

// Copies the slot's path as it stood between two changes; false when none is recorded or the
// slot stays busy (its owner was interrupted while changing it).
bool ReadStable(Slot& slot, char* out) {
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::uint32_t before = slot.seq.load(std::memory_order_acquire);
    if (before & 1u) continue;
    std::size_t i = 0;
    for (; i + 1 < kPathMax; ++i) {
      out[i] = slot.path[i].load(std::memory_order_relaxed);
      if (out[i] == '\0') break;
    }
    out[i] = '\0';
    std::atomic_thread_fence(std::memory_order_acquire);
    if (slot.seq.load(std::memory_order_relaxed) == before) return out[0] != '\0';
  }
  return false;
}

bool SamePath(Slot& slot, const char* path, std::uint32_t* seq) {
  const std::uint32_t before = slot.seq.load(std::memory_order_acquire);
  if (before & 1u) return false;
  bool same = true;
  for (std::size_t i = 0; i < kPathMax; ++i) {
    const char c = slot.path[i].load(std::memory_order_relaxed);
    if (c != path[i]) {
      same = false;
      break;
    }
    if (c == '\0') break;
  }
  std::atomic_thread_fence(std::memory_order_acquire);
  *seq = before;
  return same && slot.seq.load(std::memory_order_relaxed) == before;
}

void Record(const char* path) {
  const std::size_t length = std::strlen(path);
  if (length == 0 || length >= kPathMax) return;
  for (Slot& slot : slots) {
    std::uint32_t seq = slot.seq.load(std::memory_order_acquire);
    if ((seq & 1u) || slot.path[0].load(std::memory_order_relaxed) != '\0') continue;
    if (!slot.seq.compare_exchange_strong(seq, seq + 1, std::memory_order_acq_rel)) continue;
    if (slot.path[0].load(std::memory_order_relaxed) != '\0') {  // taken meanwhile
      slot.seq.store(seq + 2, std::memory_order_release);
      continue;
    }
    for (std::size_t i = 0; i <= length; ++i) slot.path[i].store(path[i], std::memory_order_relaxed);
    slot.seq.store(seq + 2, std::memory_order_release);
    return;
  }
}

void OnStopSignal(int signal_number) {
  const int saved = errno;
  RemoveAtomicTemporaries();
  signal(signal_number, SIG_DFL);
  raise(signal_number);  // delivered when the handler returns: the process ends by this signal
  errno = saved;
}

}  // namespace

int CreateAtomicTemporary(char* pattern) {
  // Not interrupted by our own handler between creating the file and recording it.
  sigset_t stop, old;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, &old);
  creating.fetch_add(1);
  int fd = -1;
  if (closing.load()) {
    errno = EINTR;
  } else {
    fd = mkostemp(pattern, O_CLOEXEC);
    if (fd >= 0) Record(pattern);
  }
  const int saved = errno;
  creating.fetch_sub(1);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  errno = saved;
  return fd;
}

void ForgetAtomicTemporary(const char* path) {
  for (Slot& slot : slots) {
    std::uint32_t seq = 0;
    if (!SamePath(slot, path, &seq)) continue;
    if (!slot.seq.compare_exchange_strong(seq, seq + 1, std::memory_order_acq_rel)) continue;
    slot.path[0].store('\0', std::memory_order_relaxed);
    slot.seq.store(seq + 2, std::memory_order_release);
    return;
  }
}

void RemoveAtomicTemporaries() {
  closing.store(true);
  // A creation under way in another thread records its file (or gives up) first; a second at most.
  for (int waited = 0; waited < 1000 && creating.load() > 0; ++waited) {
    const timespec millisecond{0, 1000 * 1000};
    nanosleep(&millisecond, nullptr);
  }
  char path[kPathMax];
  for (Slot& slot : slots) {
    if (ReadStable(slot, path)) unlink(path);
  }
}

void InstallAtomicTemporaryCleanup() {
  for (int signal_number : {SIGINT, SIGTERM}) {
    struct sigaction current {};
    sigaction(signal_number, nullptr, &current);
    if (current.sa_handler == SIG_IGN) continue;  // started in the background on purpose
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    sigaction(signal_number, &action, nullptr);
  }
}

}  // namespace veltrane::platform
