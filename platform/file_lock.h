#pragma once
// An advisory lock (flock) that programs changing one file at once take in turn. The lock lives in
// a file of its own ("<file>.lock", mode 0600), since the file it guards is replaced by a rename.

#include <filesystem>

namespace veltrane::platform {

class FileLock {
 public:
  // Waits for another process that holds it. A lock that cannot be taken (a read-only folder) is
  // not an error by itself: held() says so, and a write there fails anyway.
  explicit FileLock(const std::filesystem::path& lock_file);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// "<file>.lock", beside the file it guards.
std::filesystem::path LockFileOf(const std::filesystem::path& file);

}  // namespace veltrane::platform
