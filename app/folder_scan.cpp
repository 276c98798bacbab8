/*
 * Finds the files of a folder tree that match a comma-separated list of masks. SplitMasks trims
 * the masks, MatchesMask compares one name using fnmatch, and Scan walks the tree depth first. In
 * each folder it collects sorted file and subfolder names, lists files mask by mask, passes each
 * hit to the callback and checks the cancel flag.
 */
#include "app/folder_scan.h"

#include <fnmatch.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "settings/language_window.h"

namespace veltrane::app {
namespace fs = std::filesystem;

std::vector<std::string> SplitMasks(const std::string& filter) {
  std::vector<std::string> masks;
  for (std::string m : settings::SplitLanguageText(filter, ",")) {
    const auto b = m.find_first_not_of(" \t");
    if (b == std::string::npos) continue;
    // For example, "  *.doc \t" becomes "*.doc".
    m = m.substr(b, m.find_last_not_of(" \t") - b + 1);
    masks.push_back(std::move(m));
  }
  return masks;
}

bool MatchesMask(const std::string& name, const std::string& mask) {
  // With FNM_NOESCAPE, fnmatch treats a backslash in a mask as an ordinary character, because
  // splitting has already handled escapes.
  return ::fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD | FNM_NOESCAPE) == 0;
}

namespace {

struct Scan {
  std::vector<std::string> masks;
  bool subfolders;
  const std::atomic<bool>* cancel;
  // This is held by reference, so a Scan must not outlive the callback passed to ScanFolder.
  const std::function<void(const std::string&)>& found;
  std::vector<std::string> result;

  bool Cancelled() const { return cancel && cancel->load(); }

  void Folder(const fs::path& folder) {
    std::vector<std::string> files, folders;
    std::error_code ec;
    // An error opening or advancing the iterator ends the loop; the folder keeps only the entries
    // read so far.
    for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
         it.increment(ec)) {
      std::error_code sec;
      const auto& entry = *it;
      // Errors in sec count as false, so an entry of unknown type is skipped. is_regular_file
      // follows links, so links to files are listed, while the is_symlink test keeps out links to
      // folders.
      if (entry.is_regular_file(sec)) files.push_back(entry.path().filename().string());
      else if (subfolders && entry.is_directory(sec) && !entry.is_symlink(sec))
        folders.push_back(entry.path().filename().string());
    }
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    // With masks "*.docx,*.doc" and files a.doc and b.docx, the result is b.docx, then a.doc.
    for (const auto& mask : masks) {
      for (const auto& name : files) {
        // Returning here also skips every subfolder.
        if (Cancelled()) return;
        if (!MatchesMask(name, mask)) continue;
        result.push_back((folder / name).string());
        if (found) found(result.back());
      }
    }
    for (const auto& name : folders) {
      if (Cancelled()) return;
      Folder(folder / name);
    }
  }
};

}  // namespace

std::vector<std::string> ScanFolder(const std::string& folder, const std::string& filter, bool subfolders,
                                    const std::atomic<bool>* cancel,
                                    const std::function<void(const std::string&)>& found) {
  Scan scan{SplitMasks(filter), subfolders, cancel, found, {}};
  scan.Folder(fs::path(folder));
  return std::move(scan.result);
}

}  // namespace veltrane::app
