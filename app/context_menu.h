#pragma once
// "installpopmenu" and "removepopmenu": the context-menu verb "koraquillet" for the six
// document types, in HKEY_CLASSES_ROOT and as a desktop entry that file managers offer for
// the same types ("veltrane-koraquillet.desktop" in the desktop-entry folder).

#include <filesystem>
#include <string>
#include <vector>

namespace veltrane::app {

inline constexpr const char* kVerbKey = "koraquillet";
inline constexpr const char* kVerbDesktopFile = "veltrane-koraquillet.desktop";

// "doc", "docx", "dot", "txt", "rtf", "wri", in the order they are registered.
const std::vector<std::string>& VerbExtensions();

// The registered command: the program's path in quotes, a blank, "%1" in quotes.
std::string VerbCommandLine(const std::filesystem::path& program);

// Registers the verb where it is missing (caption: language string 80) and writes the desktop
// entry for the types that have it. Throws std::runtime_error when a key cannot be opened.
void InstallContextMenu(const std::filesystem::path& program);
// Removes the verb where it is present, and the desktop entry.
void RemoveContextMenu();

}  // namespace veltrane::app
