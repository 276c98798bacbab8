/*
 * Gets a password for encrypt and decrypt from the command-line value, the first line of a file,
 * or an environment variable, taking the first of these that is set. A file that cannot be opened
 * yields nothing and an error text naming the file and the system's reason.
 */
#include "password_input.h"

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace veltrane::tool {

bool ReadPasswordLines(const std::string& path, size_t count, std::string lines[], std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read password file " + path + ": " + std::strerror(errno);
    return false;
  }
  // Reading stops after `count` lines or at end of file, and entries past the end keep what they
  // held. A trailing carriage return is dropped, so files with CRLF line ends give the same
  // password.
  for (size_t i = 0; i < count && std::getline(in, lines[i]); ++i) {
    if (!lines[i].empty() && lines[i].back() == '\r') lines[i].pop_back();
  }
  return true;
}

std::optional<std::string> ReadPassword(const PasswordSource& source, std::string& error) {
  if (source.value) return source.value;
  if (!source.file.empty()) {
    std::string line;
    if (!ReadPasswordLines(source.file, 1, &line, error)) return std::nullopt;
    return line;
  }
  if (source.environment != nullptr) {
    // An unset variable gives nothing; a variable that is set but empty gives an empty password.
    if (const char* value = std::getenv(source.environment)) return std::string(value);
  }
  return std::nullopt;
}

}  // namespace veltrane::tool
