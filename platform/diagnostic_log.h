#pragma once
// The diagnostic log: one file per day, "tarnwick3d yyyy_mm_dd.log", in the virtual printer's
// hand-off folder once that is known (before that, in the current folder). Every conversion step
// appends a fixed English line "yyyy-mm-dd hh:mm:ss: <message>" with CR LF.

#include <filesystem>
#include <string>

namespace veltrane::platform {

// Set by the conversion code once the hand-off folder is prepared; empty means the current folder.
void SetDiagnosticLogFolder(const std::filesystem::path& folder);
std::filesystem::path DiagnosticLogFolder();
// The file a line written now goes to.
std::filesystem::path DiagnosticLogFile();

// Appends one line; never fails and never throws (a line that cannot be written is lost).
// Always returns false.
bool WriteDiagnosticLog(const std::string& message);

}  // namespace veltrane::platform
