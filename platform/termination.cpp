#include "platform/termination.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>

#include "platform/atomic_temporaries.h"

namespace veltrane::platform {
namespace {

std::mutex registry_mutex;
std::set<pid_t> groups;                      // guarded by registry_mutex
std::set<std::filesystem::path> paths;       // guarded by registry_mutex
std::atomic<bool> requested{false};
bool children_ended = false;                 // guarded by registry_mutex
int wake_pipe[2] = {-1, -1};

// Held by the watcher from the signal to the end of the process: a thread that reaches exit()
// meanwhile waits here instead of tearing down what the cleanup still uses.
std::mutex cleanup_mutex;

void OnSignal(int signal_number) {
  const int saved = errno;
  // At once, in the handler: the thread writing a file goes on running until the watcher ends it.
  RemoveAtomicTemporaries();
  const unsigned char byte = static_cast<unsigned char>(signal_number);
  [[maybe_unused]] const ssize_t written = write(wake_pipe[1], &byte, 1);
  errno = saved;
}

// With registry_mutex held.
void KillGroups() {
  for (pid_t leader : groups) {
    if (leader > 1) kill(-leader, SIGKILL);
  }
  // Reaped here unless the thread that waits for it got there first; either way it is gone
  // before its files are removed.
  for (pid_t leader : groups) {
    if (leader > 1) waitpid(leader, nullptr, 0);
  }
  groups.clear();
}

// With registry_mutex held.
void RemovePaths() {
  for (const auto& path : paths) {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  paths.clear();
}

void CleanUpAndEnd(int signal_number) {
  std::lock_guard cleanup(cleanup_mutex);
  requested = true;
  {
    std::lock_guard lock(registry_mutex);
    children_ended = true;
    KillGroups();
    RemovePaths();
  }
  signal(signal_number, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal_number);
  _exit(128 + signal_number);  // not reached
}

void WaitForCleanupAtExit() {
  if (requested) std::lock_guard cleanup(cleanup_mutex);
}

bool IgnoredAtStart(int signal_number) {
  struct sigaction current {};
  sigaction(signal_number, nullptr, &current);
  return current.sa_handler == SIG_IGN;
}

}  // namespace

void InstallTerminationHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (pipe2(wake_pipe, O_CLOEXEC) != 0) return;
    std::atexit(WaitForCleanupAtExit);
    std::thread([] {
      // Signals go to the program's own threads: a run that takes SIGINT/SIGTERM itself (by
      // blocking them and waiting for them) keeps them.
      sigset_t all;
      sigfillset(&all);
      pthread_sigmask(SIG_BLOCK, &all, nullptr);
      unsigned char byte = 0;
      for (;;) {
        const ssize_t n = read(wake_pipe[0], &byte, 1);
        if (n == 1) CleanUpAndEnd(byte);
        if (n < 0 && errno != EINTR) return;
      }
    }).detach();
    for (int signal_number : {SIGINT, SIGTERM}) {
      if (IgnoredAtStart(signal_number)) continue;
      struct sigaction action {};
      action.sa_handler = OnSignal;
      sigemptyset(&action.sa_mask);
      action.sa_flags = SA_RESTART;
      sigaction(signal_number, &action, nullptr);
    }
  });
}

bool TerminationRequested() { return requested; }

void EndChildGroups() {
  requested = true;
  std::lock_guard lock(registry_mutex);
  children_ended = true;
  KillGroups();
}

void RemoveTemporaries() {
  RemoveAtomicTemporaries();
  std::lock_guard lock(registry_mutex);
  RemovePaths();
}

pid_t StartChildGroup(const std::function<pid_t()>& start) {
  std::lock_guard lock(registry_mutex);
  if (children_ended) {
    errno = ECANCELED;
    return -1;
  }
  const pid_t leader = start();
  if (leader > 1) groups.insert(leader);
  return leader;
}

void ForgetChildGroup(pid_t leader) {
  std::lock_guard lock(registry_mutex);
  groups.erase(leader);
}

void RegisterTemporaryPath(const std::filesystem::path& path) {
  std::lock_guard lock(registry_mutex);
  paths.insert(path);
}

void RemoveTemporaryPath(const std::filesystem::path& path) {
  std::lock_guard lock(registry_mutex);
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
  paths.erase(path);
}

void ForgetTemporaryPath(const std::filesystem::path& path) {
  std::lock_guard lock(registry_mutex);
  paths.erase(path);
}

}  // namespace veltrane::platform
