#pragma once
// A named lock shared between processes: an exclusive, non-blocking flock on "<run>/<name>.lock".
// Scripts can hold the same lock with flock(1), and a crashed holder releases it automatically.
//
//   NamedMutex m("Veltrane");
//   if (m.AlreadyExists()) return 10;  // another instance runs
//   ... the lock is held until m is destroyed (for the program: until it ends)

#include <string>

namespace veltrane::platform {

class NamedMutex {
 public:
  explicit NamedMutex(const std::string& name);
  ~NamedMutex();
  NamedMutex(const NamedMutex&) = delete;
  NamedMutex& operator=(const NamedMutex&) = delete;

  // True when another process (or another NamedMutex of this one) holds the lock.
  bool AlreadyExists() const { return already_exists_; }
  bool Held() const { return fd_ >= 0 && !already_exists_; }

 private:
  int fd_ = -1;
  bool already_exists_ = false;
};

}  // namespace veltrane::platform
