#pragma once
// `veltrane --hotdir [--in DIR] [--out DIR] [--log DIR] [--subfolders] [--delete-source] [--poll]
// [--jobs N]`: the hot folder without a window, until SIGTERM or SIGINT. Missing options come from
// the hot-folder settings, which are not saved back.

#include <optional>
#include <string>
#include <vector>

#include "hotdir/hot_folder_service.h"

namespace veltrane::settings {
class TSecuritySet;
}

namespace veltrane::app {

// The service's options from the arguments after "--hotdir" over the settings; nothing, with the
// reason in `error`, when they do not fit. Relative folders are taken from the current folder.
// `jobs` gets the number of conversions side by side (1 unless --jobs says otherwise).
std::optional<hotdir::HotFolderOptions> ParseHotDirArguments(const std::vector<std::string>& args,
                                                             const settings::TSecuritySet& settings,
                                                             std::string* error, int* jobs = nullptr);

// Exit codes: 0 stopped by a signal, 1 Ghostscript missing, 11 the service could not start or
// failed, 14 the arguments do not fit.
int RunHotDirCommandLine(const std::vector<std::string>& args);

}  // namespace veltrane::app
