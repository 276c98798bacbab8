/*
 * Turns start at logon on or off in two places: a string value under the current user's Run key
 * holding the program path, and a desktop entry in the autostart folder. Enabling writes both, and
 * disabling removes both.
 */
#include "settings/run_at_logon.h"

#include <filesystem>

#include "platform/atomic_file.h"
#include "platform/desktop_entry.h"
#include "platform/locations.h"
#include "platform/registry.h"

namespace veltrane::settings {

bool SetRunAtLogon(bool enabled) {
  platform::Registry reg(platform::Hive::CurrentUser);
  if (!reg.OpenKey(kRunKey, true)) return false;
  const std::filesystem::path program = platform::ProgramFile();
  const std::filesystem::path entry = platform::AutostartFolder() / kAutostartFile;
  if (!enabled) {
    // A missing value is not an error; only a failed delete of an existing value returns false.
    if (reg.ValueExists(kRunValue) && !reg.DeleteValue(kRunValue)) return false;
    std::error_code ec;
    // With an error_code, remove does not throw and reports no error for a missing file, so
    // turning off twice still returns true.
    std::filesystem::remove(entry, ec);
    return !ec;
  }
  // The registry is written first; if that write fails, the desktop entry is not touched.
  if (!reg.WriteString(kRunValue, program.string())) return false;
  const std::string text = "[Desktop Entry]\n"
                           "Type=Application\n"
                           "Name=Veltrane\n"
                           "Comment=Converts documents to PDF\n"
                           "Exec=" + platform::DesktopExecLine({program.string()}) + "\n"
                           "Terminal=false\n"
                           "X-GNOME-Autostart-enabled=true\n";
  // Written atomically with mode 0644: the owner can read and write, everyone else can read.
  return platform::WriteFileAtomically(entry, text, 0644);
}

}  // namespace veltrane::settings
