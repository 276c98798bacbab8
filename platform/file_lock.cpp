#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace veltrane::platform {

FileLock::FileLock(const std::filesystem::path& lock_file) {
  // Read-only is enough for flock, and opens a lock file left without write permission.
  const int fd = ::open(lock_file.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd < 0) return;
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      ::close(fd);
      return;
    }
  }
  fd_ = fd;
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);
}

std::filesystem::path LockFileOf(const std::filesystem::path& file) { return file.string() + ".lock"; }

}  // namespace veltrane::platform
