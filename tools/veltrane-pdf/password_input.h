#pragma once
// Where the encrypt and decrypt commands take passwords from. A password given on the command
// line is visible to other users in the process list, so scripts can name a file instead or
// pass it in the environment. First found wins: option, file, environment variable.

#include <optional>
#include <string>

namespace veltrane::tool {

struct PasswordSource {
  std::optional<std::string> value;  // from the command line
  std::string file;                  // --...-file FILE: the first line of the file
  const char* environment = nullptr; // variable name
};

// Nothing when no source names a password; an error text in `error` when a file cannot be read.
std::optional<std::string> ReadPassword(const PasswordSource& source, std::string& error);

// The first `count` lines of a file (line ends removed); fewer when the file is shorter.
bool ReadPasswordLines(const std::string& path, size_t count, std::string lines[], std::string& error);

}  // namespace veltrane::tool
