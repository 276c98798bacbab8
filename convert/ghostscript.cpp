/*
 * Finds a Ghostscript installation from the registry records first and from PATH second. A
 * candidate counts only when its folder holds an executable regular file named "gs". The answer is
 * the parent of that folder with a trailing '/', or empty when neither source yields one.
 */
#include "convert/ghostscript.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "platform/registry.h"

namespace veltrane::convert {
namespace fs = std::filesystem;

namespace {

bool IsProgram(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error) && access(path.c_str(), X_OK) == 0;
}

std::string Installation(const fs::path& bin_folder) {
  // Steps up one level from the bin folder: "/opt/gs/bin" gives "/opt/gs/".
  auto folder = bin_folder.parent_path().string();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

std::string FromRegistry() {
  platform::Registry registry(platform::Hive::LocalMachine);
  for (const char* vendor : {"AFPL Ghostscript", "GPL Ghostscript"}) {
    const std::string key = std::string("SOFTWARE\\") + vendor;
    if (!registry.OpenKeyReadOnly(key)) continue;
    auto versions = registry.GetKeyNames();
    registry.CloseKey();
    // The keys are sorted as text and walked in reverse, so the greatest name is tried first. A
    // version whose key will not open, that has no GS_DLL, or that has no "gs" beside the library
    // is skipped.
    std::sort(versions.begin(), versions.end());
    for (auto version = versions.rbegin(); version != versions.rend(); ++version) {
      if (!registry.OpenKeyReadOnly(key + "\\" + *version)) continue;
      const auto library = registry.ReadString("GS_DLL");
      registry.CloseKey();
      if (!library) continue;
      const fs::path bin = fs::path(*library).parent_path();
      if (IsProgram(bin / "gs")) return Installation(bin);
    }
  }
  return "";
}

std::string FromPath() {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    // Empty PATH entries are skipped rather than taken as the current folder; the first listed
    // folder with "gs" wins.
    if (!folder.empty() && IsProgram(fs::path(folder) / "gs")) return Installation(folder);
  }
  return "";
}

}  // namespace

std::string FindGhostscript() {
  auto found = FromRegistry();
  return found.empty() ? FromPath() : found;
}

}  // namespace veltrane::convert
