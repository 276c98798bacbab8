#include "convert/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "convert/conversion_error.h"
#include "platform/termination.h"

extern char** environ;

namespace veltrane::convert {
namespace {

std::mutex tracked_mutex;
std::vector<std::pair<pid_t, std::string>> tracked;  // converter, its hand-off folder

// What the child needs between fork and exec, prepared before the fork. The child borrows our
// memory until it execs (vfork: copying the page tables of this large process cost milliseconds
// per printed document), so it only makes system calls: no allocation, no writes but its stack.
struct Launch {
  std::vector<std::string> argv;
  std::vector<std::string> environment;
  bool own_group = true;
};

[[noreturn]] void RunChild(char* const* args, char* const* env, bool search, bool own_group,
                           pid_t parent, int report) {
  if (own_group) setpgid(0, 0);
  // Killed when the thread that started it ends: that thread lives as long as this process.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);  // the parent died before the line above
  for (int s = 1; s < NSIG; ++s) signal(s, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  const int null_in = open("/dev/null", O_RDONLY);
  const int null_out = open("/dev/null", O_WRONLY);
  dup2(null_in, STDIN_FILENO);
  dup2(null_out, STDOUT_FILENO);
  dup2(null_out, STDERR_FILENO);
  if (search) execvpe(args[0], args, env);
  else execve(args[0], args, env);
  const int error = errno;
  [[maybe_unused]] const ssize_t n = write(report, &error, sizeof error);
  _exit(127);
}

pid_t Fork(const Launch& launch, int* error) {
  std::vector<char*> args;
  for (const auto& a : launch.argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> env_text;
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    const auto name = entry.substr(0, entry.find('=') + 1);
    bool replaced = false;
    for (const auto& extra : launch.environment) replaced = replaced || extra.rfind(name, 0) == 0;
    if (!replaced) env_text.push_back(entry);
  }
  env_text.insert(env_text.end(), launch.environment.begin(), launch.environment.end());
  std::vector<char*> env;
  for (auto& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  const bool search = launch.argv[0].find('/') == std::string::npos;

  // The child tells why exec failed through this pipe; a successful exec closes it.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    *error = errno;
    return -1;
  }
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);  // no handler of ours runs in the child
  const pid_t parent = getpid();
  const auto start = [&]() -> pid_t {
    const pid_t child = vfork();
    if (child == 0) {
      close(report[0]);
      RunChild(args.data(), env.data(), search, launch.own_group, parent, report[1]);
    }
    return child;
  };
  // A group is registered as it starts, so a forced stop either ends it or keeps it from starting.
  const pid_t pid = launch.own_group ? platform::StartChildGroup(start) : start();
  *error = pid < 0 ? errno : 0;
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  close(report[1]);
  if (pid > 0) {
    int child_error = 0;
    ssize_t n;
    while ((n = read(report[0], &child_error, sizeof child_error)) < 0 && errno == EINTR) {
    }
    if (n == sizeof child_error) {
      waitpid(pid, nullptr, 0);
      if (launch.own_group) platform::ForgetChildGroup(pid);
      *error = child_error;
    }
  }
  close(report[0]);
  return *error ? -1 : pid;
}

// Children are forked by one thread that lives as long as the process: the parent-death signal
// follows the thread that forked, and the threads of a conversion come and go.
class Spawner {
 public:
  pid_t Start(const Launch& launch, int* error) {
    std::unique_lock lock(mutex_);
    if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
    wake_.wait(lock, [this] { return !busy_; });
    busy_ = true;
    request_ = &launch;
    done_ = false;
    wake_.notify_all();
    wake_.wait(lock, [this] { return done_; });
    const pid_t pid = pid_;
    *error = error_;
    busy_ = false;
    wake_.notify_all();
    return pid;
  }

 private:
  void Loop() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);  // signals are for the program's own threads
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return request_ != nullptr; });
      pid_ = Fork(*request_, &error_);
      request_ = nullptr;
      done_ = true;
      wake_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::thread thread_;
  const Launch* request_ = nullptr;
  bool busy_ = false, done_ = false;
  pid_t pid_ = -1;
  int error_ = 0;
};

}  // namespace

pid_t StartProcess(const std::vector<std::string>& argv, bool own_group,
                   const std::vector<std::string>& environment) {
  if (argv.empty()) throw ConversionError("No program to start");
  // Never destroyed: its thread runs until the process ends. A forked copy of this process has
  // no such thread and makes its own spawner.
  static std::mutex guard;
  static Spawner* spawner = nullptr;
  static pid_t owner = 0;
  Spawner* current;
  {
    std::lock_guard lock(guard);
    if (!spawner || owner != getpid()) {
      spawner = new Spawner;
      owner = getpid();
    }
    current = spawner;
  }
  int error = 0;
  const pid_t pid = current->Start(Launch{argv, environment, own_group}, &error);
  if (pid < 0) throw ConversionError("Cannot start " + argv[0] + ": " + std::strerror(error));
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
      platform::ForgetChildGroup(pid);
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

void TrackConverterProcess(pid_t pid, const std::string& handoff) {
  std::lock_guard lock(tracked_mutex);
  tracked.emplace_back(pid, handoff);
}

size_t ReapConverterProcesses() {
  std::lock_guard lock(tracked_mutex);
  std::erase_if(tracked, [](const auto& converter) {
    const pid_t pid = converter.first;
    const pid_t r = waitpid(pid, nullptr, WNOHANG);
    const bool ended = r == pid || (r < 0 && errno == ECHILD);
    if (ended) platform::ForgetChildGroup(pid);
    return ended;
  });
  return tracked.size();
}

void EndConverterProcesses() {
  std::vector<std::pair<pid_t, std::string>> running;
  {
    std::lock_guard lock(tracked_mutex);
    running.swap(tracked);
  }
  for (const auto& converter : running) KillProcessGroup(converter.first);
}

void EndConverterProcessesOf(const std::string& handoff) {
  std::vector<pid_t> running;
  {
    std::lock_guard lock(tracked_mutex);
    std::erase_if(tracked, [&](const auto& converter) {
      if (converter.second != handoff) return false;
      running.push_back(converter.first);
      return true;
    });
  }
  for (pid_t pid : running) KillProcessGroup(pid);
}

}  // namespace veltrane::convert
