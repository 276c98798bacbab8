/*
 * Builds a file's new content in a temporary beside it and swaps it in by rename. The constructor
 * creates and registers the temporary, then Write or CopyFrom fill it. Commit syncs it as
 * Durability asks, renames it over the target and unregisters it. The destructor unlinks a
 * temporary that was never committed, and after the first failure every step returns false.
 */
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/atomic_temporaries.h"

namespace veltrane::platform {
namespace fs = std::filesystem;

namespace {

// Retries EINTR until every byte is out; a zero-byte write sets EIO so the caller's errno still
// names a failure.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Copies what is left of `from` into `to`: in the kernel where it can, else through a buffer.
bool CopyContent(int from, int to) {
  for (;;) {
    // Null offsets make the kernel use and advance both file positions, so the buffered loop below
    // resumes where this one stopped.
    const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
    if (n == 0) return true;
    if (n > 0) continue;
    if (errno == EINTR) continue;
    // These four errors mean no in-kernel copy between these files; any other errno is a real
    // failure.
    if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) return false;
    break;
  }
  std::vector<char> buffer(1 << 20);
  for (;;) {
    const ssize_t n = ::read(from, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!WriteAll(to, buffer.data(), static_cast<std::size_t>(n))) return false;
  }
}

void SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // best effort: the new content itself is already on disk
  ::close(fd);
}

}  // namespace

AtomicFile::AtomicFile(fs::path target, mode_t mode, Durability durability)
    : target_(std::move(target)), mode_(mode), durability_(durability) {
  // The temporary sits in the target's own folder so the final rename stays within one file
  // system.
  std::string pattern = (target_.parent_path() / ("." + target_.filename().string() + ".XXXXXX")).string();
  fd_ = CreateAtomicTemporary(pattern.data());
  if (fd_ < 0) {
    Fail(errno);
    return;
  }
  path_ = pattern;
  // mkostemp creates the file with mode 0600, so the requested mode is applied here.
  if (::fchmod(fd_, mode_) != 0) Fail(errno);
}

AtomicFile::~AtomicFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !path_.empty()) {
    ::unlink(path_.c_str());
    ForgetAtomicTemporary(path_.c_str());
  }
}

bool AtomicFile::Fail(int error_number) {
  // Only the first failure is kept; returning false lets callers write "step || Fail(errno)".
  if (!error_) error_ = std::error_code(error_number, std::generic_category());
  return false;
}

bool AtomicFile::Write(std::string_view bytes) {
  if (error_) return false;
  return WriteAll(fd_, bytes.data(), bytes.size()) || Fail(errno);
}

bool AtomicFile::CopyFrom(const fs::path& source) {
  if (error_) return false;
  const int from = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (from < 0) return Fail(errno);
  struct stat st {};
  // Truncating and rewinding discard anything already written. The source's permission bits then
  // become mode_ so that Commit applies them again.
  const bool ok = ::fstat(from, &st) == 0 && ::ftruncate(fd_, 0) == 0 && ::lseek(fd_, 0, SEEK_SET) == 0 &&
                  CopyContent(from, fd_) && ::fchmod(fd_, st.st_mode & 07777) == 0;
  if (!ok) Fail(errno);
  ::close(from);
  if (ok) mode_ = st.st_mode & 07777;
  return ok;
}

bool AtomicFile::Commit() {
  if (error_) return false;
  // A writer that opened the temporary by name may have put a new file in its place: the one
  // there now is what gets synced and renamed.
  struct stat ours {}, named {};
  if (::fstat(fd_, &ours) != 0 || ::stat(path_.c_str(), &named) != 0) return Fail(errno);
  // A different inode or device means the name now points at another file, and that file is what
  // gets committed.
  if (ours.st_ino != named.st_ino || ours.st_dev != named.st_dev) {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Fail(errno);
    ::close(fd_);
    fd_ = fd;
  }
  if (::fchmod(fd_, mode_) != 0) return Fail(errno);
  if (durability_ != Durability::None && ::fsync(fd_) != 0) return Fail(errno);
  // Close errors are checked because a write error may surface only there; fd_ is cleared so the
  // destructor does not close it again.
  const int closed = ::close(fd_);
  fd_ = -1;
  if (closed != 0) return Fail(errno);
  if (::rename(path_.c_str(), target_.c_str()) != 0) return Fail(errno);
  committed_ = true;
  // After the rename the temporary's name is gone, so the signal cleanup must no longer unlink it.
  ForgetAtomicTemporary(path_.c_str());
  if (durability_ == Durability::ContentAndFolder) SyncFolder(target_.parent_path());
  return true;
}

bool WriteFileAtomically(const fs::path& file, const std::string& content, mode_t mode, Durability durability) {
  AtomicFile out(file, mode, durability);
  // Commit runs only after the whole content was written; otherwise the destructor removes the
  // temporary.
  return out.Write(content) && out.Commit();
}

}  // namespace veltrane::platform
