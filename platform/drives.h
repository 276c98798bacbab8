#pragma once
// The drive table: drive letters stand for local folders.
//
// "C:" is DefaultDriveCFolder() (<home>/drive_c) unless configured. Letters are configured as
// string values in HKEY_LOCAL_MACHINE "Software\Veltrane\Drives", named by the letter and a colon
// ("D:") and holding an absolute folder; an empty value hides the letter. A configured letter
// counts as a fixed drive while its folder exists.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace veltrane::platform {

inline constexpr const char* kDriveTableKey = "Software\\Veltrane\\Drives";

// The folder of a fixed drive; nothing when the letter is not mapped or its folder is missing.
std::optional<std::filesystem::path> DriveRoot(char letter);
bool IsFixedDrive(char letter);
// Fixed drives from A to Z, upper case.
std::vector<char> FixedDriveLetters();
// Maps a letter to a folder (an empty folder hides the letter). False when the table cannot be written.
bool SetDriveRoot(char letter, const std::filesystem::path& folder);

// "C:\$KORA\tmp\" -> <root of C:>/$KORA/tmp/. ".." never climbs above the drive's root.
// Nothing when the text does not start with a mapped letter and a colon.
std::optional<std::filesystem::path> DrivePathToLocal(const std::string& drive_path);
// The reverse, for a path below a fixed drive's root: "X:\part\part"; nothing otherwise.
std::optional<std::string> LocalToDrivePath(const std::filesystem::path& local);

}  // namespace veltrane::platform
