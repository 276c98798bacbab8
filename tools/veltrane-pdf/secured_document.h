#pragma once
// The load, change and save around the encrypt and decrypt commands, with their messages.

#include <functional>
#include <string>

namespace veltrane::pdf {
class TPDFStandardSecurity;
}

namespace veltrane::tool {

// Loads `in` with the standard security handler installed, lets `change` work on it and saves the
// result as `out`. `change` returns "" when it succeeded, else the reason, which is printed as
// "veltrane-pdf COMMAND: IN: reason". Returns the command's exit code (0 or 1).
int ChangeSecurity(const char* command, const std::string& in, const std::string& out,
                   const std::function<std::string(pdf::TPDFStandardSecurity&)>& change);

}  // namespace veltrane::tool
