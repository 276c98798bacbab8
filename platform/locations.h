#pragma once
// Where the program keeps its per-user state. With VELTRANE_HOME set, everything lives below it
// (so that tests run hermetically); otherwise in the XDG locations:
//
//   folder            VELTRANE_HOME set        unset
//   registry          $H/registry              $XDG_CONFIG_HOME/veltrane/registry
//   application data  $H/appdata               $XDG_DATA_HOME/veltrane (default ~/.local/share)
//   state             $H/state                 $XDG_STATE_HOME/veltrane (default ~/.local/state)
//   drive C:          $H/drive_c               <state>/drive_c
//   lock files        $H/run                   $XDG_RUNTIME_DIR/veltrane (fallback <state>/run)
//   temporary         $H/tmp                   $TMPDIR (default /tmp)
//   autostart         $H/autostart             $XDG_CONFIG_HOME/autostart
//   desktop entries   $H/applications          $XDG_DATA_HOME/applications
//
// Each function creates its folder (mode 0700) when it is missing.

#include <filesystem>

namespace veltrane::platform {

std::filesystem::path RegistryFolder();
std::filesystem::path AppDataFolder();
std::filesystem::path StateFolder();
std::filesystem::path RunFolder();
std::filesystem::path TempFolder();
std::filesystem::path AutostartFolder();
std::filesystem::path DesktopEntryFolder();
// The folder that drive C: stands for unless the drive table maps C: elsewhere (platform/drives.h).
std::filesystem::path DefaultDriveCFolder();
// The running executable's full path.
std::filesystem::path ProgramFile();
// The folder of the running executable (where "English.lng" ships).
std::filesystem::path ProgramFolder();

}  // namespace veltrane::platform
