#pragma once
#include <filesystem>
#include <string>
#include <sys/types.h>

namespace veltrane::platform {

// Writes the whole file under a temporary name beside it, syncs it and renames it into place, so readers
// see the old or the new content, never a part. False when any step fails (the old file stays).
bool WriteFileAtomically(const std::filesystem::path& file, const std::string& content, mode_t mode = 0644);

}  // namespace veltrane::platform
