#pragma once
// Writing a file so that readers see the old content or the whole new one, never a part: the new
// content goes to a temporary ".NAME.XXXXXX" beside the target, and Commit syncs it and renames it
// over the target. Until then the target stays as it was; a temporary that is not committed is
// removed (also on SIGINT/SIGTERM, see atomic_temporaries.h).
//
//   AtomicFile file(target, 0644);
//   file.Write(part1) && file.Write(part2) && file.Commit();   // else file.error() says why

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace veltrane::platform {

// What Commit waits for before it returns: the content on disk before the rename (so a crash
// leaves the old file or the new one, never an empty one) and the rename itself; or neither, for
// small files rewritten often where the rename alone must do.
enum class Durability { None, Content, ContentAndFolder };

class AtomicFile {
 public:
  // Creates the temporary with permissions `mode`; error() tells when that failed.
  AtomicFile(std::filesystem::path target, mode_t mode, Durability durability = Durability::ContentAndFolder);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // The temporary, for a writer that opens it by name (it may even replace it with a file of its own).
  const std::filesystem::path& path() const { return path_; }
  const std::filesystem::path& target() const { return target_; }
  // The first failure; no further step is taken after one.
  const std::error_code& error() const { return error_; }
  bool ok() const { return !error_; }

  bool Write(std::string_view bytes);
  // Makes the temporary a copy of `source`, permissions included.
  bool CopyFrom(const std::filesystem::path& source);
  // Gives the temporary its permissions, syncs it and renames it over the target (then syncs the
  // folder, so the rename survives a crash), as `durability` says. False leaves the target as it was.
  bool Commit();

 private:
  bool Fail(int error_number);
  std::filesystem::path target_;
  std::filesystem::path path_;
  mode_t mode_;
  Durability durability_;
  int fd_ = -1;
  std::error_code error_;
  bool committed_ = false;
};

// The whole `content` written as above (its content synced unless told otherwise). False when any
// step failed (the old file stays).
bool WriteFileAtomically(const std::filesystem::path& file, const std::string& content, mode_t mode = 0644,
                         Durability durability = Durability::Content);

}  // namespace veltrane::platform
