#pragma once
// The language file: every message text of the program and the windows' captions.
//
//   LoadLanguage();                      // at start, before any window
//   ShowMessage(LangString(132), LangString(130));
//
// The file is an INI file beside the program, chosen by the value "Language" at the root of
// HKEY_CURRENT_USER (".lng" added when missing; names match whatever their case;
// "English.lng" when that file does not exist or cannot be read, which is reported).
// In its values "||" stands for a line break (CR LF). It is read as UTF-8; a file in a legacy
// 8-bit or double-byte code page (the one its [Font] CharSet names, else Windows-1252) is
// converted and the conversion reported on standard error.

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "settings/ini_file.h"

namespace veltrane::settings {

inline constexpr int kLanguageStringCount = 161;
inline constexpr int kZoomNameCount = 12;

// The choice of the file, by the rules above; a fall-back to English says why in `problem`.
std::filesystem::path ChooseLanguageFile(std::string* problem = nullptr);

// Reads a language file into memory (converted to UTF-8). A missing or unreadable file gives
// an empty IniFile, and `problem` says why.
IniFile ReadLanguageFile(const std::filesystem::path& file, std::string* problem = nullptr);

// Keys "0".."highest" of a section: a non-empty value, "||" replaced by CR LF, replaces the
// element; an empty or missing one leaves it. The table grows to highest + 1 elements if needed.
void LoadStringTable(std::vector<std::string>& table, int highest, const IniFile& ini, const std::string& section);

// Chooses and reads the file, loads the message table; problems go to standard error.
void LoadLanguage();
// The file in use (empty before LoadLanguage) and its content.
const std::filesystem::path& LanguageFilePath();
const IniFile& LanguageIni();
// Message n (0..160); empty when the file left it out or n is out of range.
const std::string& LangString(int n);
// The twelve open-zoom names: the file's [Zoom] entries over the built-in ones.
std::array<std::string, kZoomNameCount> ZoomNames(const IniFile& ini);

// Fills the "%s" of a message format with the arguments in order ("%%" is a percent sign);
// a missing argument reads as empty, extra ones are ignored, any other "%" stays as it is.
// Message texts come from a file the user may edit, so nothing else is interpreted.
std::string FormatMessage(const std::string& format, const std::vector<std::string>& args);

}  // namespace veltrane::settings
