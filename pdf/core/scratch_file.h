#pragma once
// Files with unique names created safely (O_EXCL, mode 0600), so that two
// merges running at once never share a file and nobody can plant a link
// under a name we are about to open. A scratch file is removed when it goes
// out of scope unless it was committed by renaming it onto its target.

#include <sys/types.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace veltrane::pdf {

class ScratchFile {
 public:
  // Creates "<folder>/<prefix>XXXXXX" with a unique suffix; nullopt on failure.
  static std::optional<ScratchFile> Create(const std::string& folder, std::string_view prefix);
  // Creates a scratch file beside `target`, for writing `target` in one step.
  static std::optional<ScratchFile> Beside(const std::string& target);

  ScratchFile(ScratchFile&& other) noexcept;
  ScratchFile& operator=(ScratchFile&&) = delete;
  ScratchFile(const ScratchFile&) = delete;
  ~ScratchFile();

  const std::string& path() const { return path_; }
  std::FILE* stream() { return stream_; }

  // Flushes and closes the stream; false when any write failed.
  bool Close();
  // Closes and renames onto `target` (replacing it). The file gets `mode`, by
  // default the permissions of the file it replaces or else those a newly
  // created file would get. False leaves `target` as it was.
  bool CommitAs(const std::string& target, std::optional<mode_t> mode = std::nullopt);

 private:
  ScratchFile(std::string path, std::FILE* stream) : path_(std::move(path)), stream_(stream) {}
  std::string path_;
  std::FILE* stream_ = nullptr;
  bool committed_ = false;
  bool failed_ = false;
};

// True when a file can be created in `folder` (a unique probe file is made and removed).
bool FolderIsWritable(const std::string& folder);

// The permissions a newly created file gets (0666 less the umask).
mode_t NewFileMode();

// How scratch files come into being and are let go. A program that removes its
// temporaries when it is stopped sets its own before its threads start; by
// default `create` is mkostemp(pattern, O_CLOEXEC) and `release` does nothing.
struct ScratchFileHooks {
  int (*create)(char* pattern) = nullptr;     // fills "XXXXXX" in place; fd or -1
  void (*release)(const char* path) = nullptr;  // renamed or removed: no longer ours
};
void SetScratchFileHooks(ScratchFileHooks hooks);

}  // namespace veltrane::pdf
