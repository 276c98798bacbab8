// A process stopped by SIGINT or SIGTERM ends the children it registered, removes its registered
// temporary paths and dies by that same signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "platform/termination.h"

namespace veltrane::platform {
namespace {

namespace fs = std::filesystem;

// The whole scenario runs once per stop signal, each time with a fresh temporary folder and a
// fresh pipe.
TEST(Termination, StopSignalEndsRegisteredChildrenAndRemovesTemporaryPaths) {
  for (const int signal_number : {SIGINT, SIGTERM}) {
    char pattern[] = "/tmp/veltrane-termination-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path folder = pattern;
    // The folder holds a file, so the handler must remove a folder that is not empty.
    std::ofstream(folder / "part.pdf") << "half written";
    int report[2];
    ASSERT_EQ(pipe(report), 0);

    // The forked process installs the handler, starts and registers a child group and a path,
    // reports the child's pid, then only waits for signals.
    const pid_t stopped = fork();
    ASSERT_GE(stopped, 0);
    if (stopped == 0) {
      signal(SIGINT, SIG_DFL);  // a test runner may start us with it ignored
      InstallTerminationHandler();
      const pid_t child = StartChildGroup([] {
        const pid_t started = fork();
        if (started == 0) {
          // Both the grandchild and its parent call setpgid, so the new group exists whichever of
          // them runs first.
          setpgid(0, 0);
          execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
          _exit(127);
        }
        setpgid(started, started);
        return started;
      });
      RegisterTemporaryPath(folder);
      // The pid is written only after both registrations, so once the parent has read it the
      // signal cannot arrive too early.
      [[maybe_unused]] auto n = write(report[1], &child, sizeof child);
      for (;;) pause();
    }
    close(report[1]);
    pid_t child = 0;
    ASSERT_EQ(read(report[0], &child, sizeof child), static_cast<ssize_t>(sizeof child));
    close(report[0]);

    kill(stopped, signal_number);
    int status = 0;
    ASSERT_EQ(waitpid(stopped, &status, 0), stopped);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << "status " << status;
    // kill with signal 0 only checks that the process exists; failing with ESRCH means the
    // registered child is gone.
    EXPECT_EQ(kill(child, 0), -1) << "the registered child still runs";
    EXPECT_EQ(errno, ESRCH);
    EXPECT_FALSE(fs::exists(folder));
    std::error_code ignored;
    // Removes anything left behind when an expectation above failed, without throwing.
    fs::remove_all(folder, ignored);
  }
}

}  // namespace
}  // namespace veltrane::platform
