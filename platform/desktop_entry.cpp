/*
 * Turns strings into desktop-entry values: DesktopStringValue escapes for the string syntax, and
 * DesktopExecLine first quotes each argument, then escapes the result.
 */
#include "platform/desktop_entry.h"

namespace veltrane::platform {

std::string DesktopStringValue(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

std::string DesktopExecLine(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& arg : arguments) {
    if (!line.empty()) line += ' ';
    const bool field_code = arg.size() == 2 && arg[0] == '%';
    // An empty argument is never plain, so it is written as a pair of quotes; a two-character
    // argument starting with % passes as a field code.
    bool plain = !arg.empty() || field_code;
    for (char c : arg)
      if (std::string(" \t\n\"'\\><~|&;$*?#()`=%").find(c) != std::string::npos && !field_code) plain = false;
    if (plain) {
      line += DesktopStringValue(arg);
      continue;
    }
    std::string quoted = "\"";
    for (char c : arg) {
      if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
      quoted += c;
    }
    quoted += '"';
    line += DesktopStringValue(quoted);
  }
  return line;
}

}  // namespace veltrane::platform
