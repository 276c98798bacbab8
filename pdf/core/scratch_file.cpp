/*
 * Creates scratch files through replaceable hooks and hands out their stdio stream. The destructor
 * removes a file, unless CommitAs has renamed it onto a target. One hooks object serves every
 * scratch file: create fills in the unique name, and release is told when a file is removed or
 * renamed away. Close must succeed before a commit, and a moved-from object owns nothing.
 */
#include "pdf/core/scratch_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <vector>

namespace veltrane::pdf {
namespace {

// The process's umask without changing it (reading it with umask() would
// briefly change it for every thread).
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // The value after "Umask:" is read as octal after leading whitespace; without the file or the
    // line, 022 is assumed.
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtol(line.c_str() + 6, nullptr, 8));
  }
  return 022;
}

int DefaultCreate(char* pattern) { return mkostemp(pattern, O_CLOEXEC); }
void DefaultRelease(const char*) {}

ScratchFileHooks hooks{DefaultCreate, DefaultRelease};

}  // namespace

void SetScratchFileHooks(ScratchFileHooks replacement) {
  // A null member falls back to its default, so replacing one hook keeps the other.
  hooks.create = replacement.create ? replacement.create : DefaultCreate;
  hooks.release = replacement.release ? replacement.release : DefaultRelease;
}

mode_t NewFileMode() { return 0666 & ~CurrentUmask(); }

std::optional<ScratchFile> ScratchFile::Create(const std::string& folder, std::string_view prefix) {
  std::string pattern = folder.empty() ? "." : folder;
  if (pattern.back() != '/') pattern += '/';
  pattern.append(prefix).append("XXXXXX");
  // The hook fills the Xs in place, so it needs a writable, NUL-terminated copy.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = hooks.create(name.data());
  if (fd < 0) return std::nullopt;
  std::FILE* stream = fdopen(fd, "wb");
  if (!stream) {
    close(fd);
    // The file already exists at this point, so it is removed and released before failing.
    unlink(name.data());
    hooks.release(name.data());
    return std::nullopt;
  }
  return ScratchFile(std::string(name.data()), stream);
}

std::optional<ScratchFile> ScratchFile::Beside(const std::string& target) {
  const auto slash = target.rfind('/');
  // E.g. "/a/b.pdf" gives "/a/.b.pdf.XXXXXX", in the same folder as the target, so the later
  // rename stays on one filesystem.
  const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  return Create(folder, "." + base + ".");
}

ScratchFile::ScratchFile(ScratchFile&& other) noexcept
    : path_(std::move(other.path_)), stream_(other.stream_), committed_(other.committed_),
      failed_(other.failed_) {
  other.stream_ = nullptr;
  other.committed_ = true;  // the moved-from object owns nothing
}

ScratchFile::~ScratchFile() {
  if (stream_) std::fclose(stream_);
  if (!committed_ && !path_.empty()) {
    unlink(path_.c_str());
    hooks.release(path_.c_str());
  }
}

bool ScratchFile::Close() {
  if (!stream_) return !failed_;
  // ferror reports earlier write failures that the flush would not.
  if (std::ferror(stream_) || std::fflush(stream_) != 0) failed_ = true;
  // On disk before it may replace a good file.
  if (!failed_ && fsync(fileno(stream_)) != 0) failed_ = true;
  if (std::fclose(stream_) != 0) failed_ = true;
  stream_ = nullptr;
  return !failed_;
}

bool ScratchFile::CommitAs(const std::string& target, std::optional<mode_t> mode) {
  if (!Close()) return false;
  struct stat existing {};
  // Only permission bits are taken from the replaced file, including setuid, setgid and sticky;
  // e.g. umask 022 gives 0644 for a new target.
  if (!mode) mode = stat(target.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : NewFileMode();
  chmod(path_.c_str(), *mode);
  // On failure the file stays uncommitted, so the destructor deletes it.
  if (std::rename(path_.c_str(), target.c_str()) != 0) return false;
  committed_ = true;
  hooks.release(path_.c_str());
  // The rename itself on disk too (best effort: the content already is).
  const auto slash = target.rfind('/');
  // E.g. "/x" gives "/", "a/b" gives "a" and "b" gives ".".
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
  return true;
}

bool FolderIsWritable(const std::string& folder) {
  auto probe = ScratchFile::Create(folder, "VEREMergeProbe.");
  // The probe is never committed, so it is removed when it goes out of scope.
  return probe.has_value() && probe->Close();
}

}  // namespace veltrane::pdf
