#include "convert/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <thread>

#include "convert/conversion_error.h"

extern char** environ;

namespace veltrane::convert {
namespace {

std::mutex tracked_mutex;
std::vector<pid_t> tracked;

}  // namespace

pid_t StartProcess(const std::vector<std::string>& argv, bool own_group) {
  if (argv.empty()) throw ConversionError("No program to start");
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_init(&attr);
  posix_spawnattr_setpgroup(&attr, 0);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, (own_group ? POSIX_SPAWN_SETPGROUP : 0) | POSIX_SPAWN_SETSIGMASK);

  pid_t pid = 0;
  const bool search = argv[0].find('/') == std::string::npos;
  const int rc = search ? posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ)
                        : posix_spawn(&pid, args[0], &actions, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) throw ConversionError("Cannot start " + argv[0] + ": " + std::strerror(rc));
  return pid;
}

bool WaitForProcess(pid_t pid, std::chrono::milliseconds timeout, int* exit_code) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // A process descriptor becomes readable the moment the process ends; where the kernel offers
  // none, the wait looks again in growing steps.
  int ended = -1;
  bool asked = false;
  auto pause = std::chrono::milliseconds(2);
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid || (r < 0 && errno == ECHILD)) {
      if (exit_code) *exit_code = (r == pid && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
      if (ended >= 0) close(ended);
      return true;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      if (ended >= 0) close(ended);
      return false;
    }
    if (!asked) {
      asked = true;
      ended = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    }
    if (ended >= 0) {
      pollfd ready{ended, POLLIN, 0};
      poll(&ready, 1, static_cast<int>(std::min<long long>(left.count(), INT_MAX)));
      continue;
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
}

void KillProcessGroup(pid_t leader) {
  if (leader <= 1) return;
  kill(-leader, SIGKILL);
  WaitForProcess(leader, std::chrono::seconds(5));
}

void TrackConverterProcess(pid_t pid) {
  std::lock_guard lock(tracked_mutex);
  tracked.push_back(pid);
}

size_t ReapConverterProcesses() {
  std::lock_guard lock(tracked_mutex);
  std::erase_if(tracked, [](pid_t pid) {
    const pid_t r = waitpid(pid, nullptr, WNOHANG);
    return r == pid || (r < 0 && errno == ECHILD);
  });
  return tracked.size();
}

void EndConverterProcesses() {
  std::vector<pid_t> running;
  {
    std::lock_guard lock(tracked_mutex);
    running.swap(tracked);
  }
  for (pid_t pid : running) KillProcessGroup(pid);
}

}  // namespace veltrane::convert
