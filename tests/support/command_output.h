#pragma once
// Test helpers: run the independent PDF tools (qpdf, poppler) and read what they print.

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace veltrane::testing {

struct CommandResult {
  int code = -1;  // exit status; -1 when the command did not exit normally
  std::string out;
};

// Runs a shell command line and collects its standard output (add "2>&1" for errors too).
inline CommandResult RunCommand(const std::string& command_line) {
  CommandResult result;
  FILE* pipe = popen(command_line.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.out.append(buffer, n);
  const int status = pclose(pipe);
  result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

inline std::string CommandOutput(const std::string& command_line) { return RunCommand(command_line).out; }

// A shell word: single quotes, with quotes inside escaped.
inline std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace veltrane::testing
