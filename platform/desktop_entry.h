#pragma once
// Freedesktop desktop entries: how a program and its arguments are written into "Exec=".

#include <string>
#include <vector>

namespace veltrane::platform {

// One "Exec=" value: each argument quoted where the desktop-entry rules need it, escaped for the
// quoting and then for the file's string syntax. Field codes such as "%f" pass unquoted.
std::string DesktopExecLine(const std::vector<std::string>& arguments);

// Escapes a text for a desktop-entry string value (\\ \n \t \r).
std::string DesktopStringValue(const std::string& text);

}  // namespace veltrane::platform
