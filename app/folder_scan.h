#pragma once
// The documents of a folder that match a filter, for the job list.
//
//   std::atomic<bool> cancel{false};
//   auto paths = ScanFolder("/srv/inbox", "*.docx,*.doc", /*subfolders=*/true, &cancel,
//                           [](const std::string& path) { /* show it */ });

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace veltrane::app {

// The filter of the add-folder dialog split into masks at ",": a backslash takes the next
// character literally, double quotes group; blanks around a mask are dropped, empty masks too.
std::vector<std::string> SplitMasks(const std::string& filter);

// True when the file name matches one mask ("*" any run, "?" one character). Letter case is
// ignored, as users type "*.doc" for "REPORT.DOC" too.
bool MatchesMask(const std::string& name, const std::string& mask);

// Regular files of `folder` (links to files included) matching the masks, mask by mask, names in
// byte order within a folder; then, with `subfolders`, each subfolder the same way (links to
// folders are not followed, so a loop cannot trap the scan). A file matching several masks is
// listed for each; the list's duplicate removal keeps one. `found` is told every path as it is
// found; the scan stops early once `cancel` is set. Unreadable folders are skipped.
std::vector<std::string> ScanFolder(const std::string& folder, const std::string& filter, bool subfolders,
                                    const std::atomic<bool>* cancel = nullptr,
                                    const std::function<void(const std::string&)>& found = {});

}  // namespace veltrane::app
