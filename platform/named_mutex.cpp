#include "platform/named_mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/locations.h"

namespace veltrane::platform {

NamedMutex::NamedMutex(const std::string& name) {
  const auto file = RunFolder() / (name + ".lock");
  // Close-on-exec: the word processor we start must not inherit and keep the lock.
  fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) return;
  int r;
  do {
    r = ::flock(fd_, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r != 0) already_exists_ = (errno == EWOULDBLOCK);
  if (r != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

NamedMutex::~NamedMutex() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace veltrane::platform
