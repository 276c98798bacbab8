/*
 * Resolves drive letters to local folders through the drive table in the machine registry hive,
 * and translates between drive-letter paths and local paths. Every lookup goes through RootWith,
 * which takes a registry handle that is already open (or failed to open), so FixedDrives reads the
 * table once for all 26 letters. A root counts only when it is absolute and an existing directory,
 * and it is returned lexically normalised, which LocalToDrivePath relies on when it compares
 * paths.
 */
#include "platform/drives.h"

#include <cctype>
#include <system_error>
#include <utility>

#include "platform/locations.h"
#include "platform/registry.h"

namespace veltrane::platform {

namespace fs = std::filesystem;

namespace {

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The configured folder of a letter: nothing when unconfigured, an empty path when hidden.
std::optional<fs::path> Configured(const Registry& reg, char letter) {
  // The value name is the letter and a colon, e.g. "D:". An empty value becomes an empty path,
  // which RootWith rejects, so it hides even C.
  const auto v = reg.ReadString(std::string(1, letter) + ":");
  if (!v) return std::nullopt;
  return fs::path(*v);
}

std::optional<fs::path> RootWith(const Registry& reg, bool table_open, char letter) {
  // Upper-casing first makes "d" and "D" read the same value name.
  letter = Upper(letter);
  if (!IsLetter(letter)) return std::nullopt;
  // When the table key could not be opened, no letter is configured and only C resolves, to its
  // default folder.
  std::optional<fs::path> root = table_open ? Configured(reg, letter) : std::nullopt;
  if (!root) {
    if (letter != 'C') return std::nullopt;
    root = DefaultDriveCFolder();
  }
  if (root->empty() || !root->is_absolute()) return std::nullopt;
  std::error_code ec;
  // The error_code overload turns a missing or unreadable folder into false instead of throwing.
  if (!fs::is_directory(*root, ec)) return std::nullopt;
  return root->lexically_normal();
}

}  // namespace

std::optional<fs::path> DriveRoot(char letter) {
  Registry reg(Hive::LocalMachine);
  const bool open = reg.OpenKeyReadOnly(kDriveTableKey);
  return RootWith(reg, open, letter);
}

bool IsFixedDrive(char letter) { return DriveRoot(letter).has_value(); }

namespace {

// Every fixed drive with its folder, in letter order.
std::vector<std::pair<char, fs::path>> FixedDrives() {
  Registry reg(Hive::LocalMachine);
  const bool open = reg.OpenKeyReadOnly(kDriveTableKey);
  std::vector<std::pair<char, fs::path>> drives;
  for (char c = 'A'; c <= 'Z'; ++c)
    if (auto root = RootWith(reg, open, c)) drives.emplace_back(c, std::move(*root));
  return drives;
}

}  // namespace

std::vector<char> FixedDriveLetters() {
  std::vector<char> letters;
  for (const auto& [letter, root] : FixedDrives()) letters.push_back(letter);
  return letters;
}

bool SetDriveRoot(char letter, const fs::path& folder) {
  // An empty folder is allowed; it is stored as an empty value, which hides the letter.
  if (!IsLetter(letter) || (!folder.empty() && !folder.is_absolute())) return false;
  Registry reg(Hive::LocalMachine);
  return reg.OpenKey(kDriveTableKey, true) && reg.WriteString(std::string(1, Upper(letter)) + ":", folder.string());
}

std::optional<fs::path> DrivePathToLocal(const std::string& drive_path) {
  if (drive_path.size() < 2 || !IsLetter(drive_path[0]) || drive_path[1] != ':') return std::nullopt;
  const auto root = DriveRoot(drive_path[0]);
  if (!root) return std::nullopt;
  // For "C:\$KORA\tmp\" the rest is "\$KORA\tmp\", which becomes "/$KORA/tmp/" before it is split.
  std::string rest = drive_path.substr(2);
  for (char& c : rest)
    if (c == '\\') c = '/';
  const bool trailing = !rest.empty() && rest.back() == '/';
  fs::path result = *root;
  for (const auto& part : fs::path(rest).lexically_normal()) {
    const std::string s = part.string();
    // The root "/" of a rooted rest, empty trailing elements and "." add nothing.
    if (s.empty() || s == "/" || s == ".") continue;
    if (s == "..") {
      // Normalisation keeps ".." only at the start of a relative rest, as in "C:..\x"; it stops at
      // the root, giving <root>/x.
      if (result != *root) result = result.parent_path();
      continue;
    }
    result /= part;
  }
  // Appending an empty element restores the trailing separator that the loop skipped.
  if (trailing) result /= "";
  return result;
}

std::optional<std::string> LocalToDrivePath(const fs::path& local) {
  const fs::path p = local.lexically_normal();
  for (const auto& [letter, root] : FixedDrives()) {
    const fs::path rel = p.lexically_relative(root);
    // An empty result or a leading ".." means p is not below this root. The first drive in letter
    // order that contains p wins, and p equal to a root gives "X:\".
    if (rel.empty() || *rel.begin() == "..") continue;
    std::string text = std::string(1, letter) + ":\\";
    if (rel != ".") {
      std::string r = rel.string();
      for (char& c : r)
        if (c == '/') c = '\\';
      text += r;
    }
    return text;
  }
  return std::nullopt;
}

}  // namespace veltrane::platform
