#pragma once
// Runs the same work in several processes released at one moment: each waits on a pipe until the
// last one exists, so that their changes of a shared file overlap however the scheduler runs them.

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <vector>

namespace veltrane::testing {

// Forks `count` processes that run work(i) at once and end with its result (125 when it threw).
// Returns each one's exit code, -1 for one that did not exit normally or could not start.
inline std::vector<int> RunInProcessesAtOnce(int count, const std::function<int(int)>& work) {
  int gate[2];
  if (::pipe(gate) != 0) return std::vector<int>(static_cast<size_t>(count), -1);
  std::vector<pid_t> children;
  for (int i = 0; i < count; ++i) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(gate[1]);
      char byte;
      while (::read(gate[0], &byte, 1) < 0 && errno == EINTR) {
      }
      int code = 125;
      try {
        code = work(i);
      } catch (...) {
      }
      ::_exit(code);
    }
    children.push_back(pid);
  }
  ::close(gate[0]);
  ::close(gate[1]);  // the last write end: every child's read ends now
  std::vector<int> codes;
  for (const pid_t pid : children) {
    int status = 0;
    pid_t ended = -1;
    while (pid > 0 && (ended = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    codes.push_back(ended == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  }
  return codes;
}

}  // namespace veltrane::testing
