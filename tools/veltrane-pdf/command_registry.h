// The subcommand table of veltrane-pdf. Each cmd_<name>.cpp registers itself:
//
//   int RunInfo(const std::vector<std::string>& args);   // args after the subcommand name
//   VELTRANE_PDF_COMMAND(info, "info FILE", "header version, pages, encryption, objects", RunInfo);
//
// Exit codes: 0 success, 1 the operation failed (one line on stderr naming the file and the
// problem), 2 wrong usage, 3 written but parts of the input could not be read. Commands that write a file write it to a temporary name and rename
// it, so that a failure leaves no output behind.
#pragma once

#include <string>
#include <vector>

namespace veltrane::tool {

using CommandFunction = int (*)(const std::vector<std::string>& args);

struct TCommand {
  std::string name;
  std::string usage;    // e.g. "rewrite IN OUT [--load-all]"
  std::string summary;  // one line
  CommandFunction run;
};

// Set by the general option --compact (any command that writes a PDF): save it with object
// streams and a cross-reference stream.
bool CompactOutput();
void SetCompactOutput(bool compact);

// The registered commands, sorted by name.
const std::vector<TCommand>& Commands();
void RegisterCommand(TCommand command);

struct TCommandRegistrar {
  TCommandRegistrar(const char* name, const char* usage, const char* summary, CommandFunction run) {
    RegisterCommand({name, usage, summary, run});
  }
};

}  // namespace veltrane::tool

#define VELTRANE_PDF_COMMAND(id, usage, summary, function) \
  static const ::veltrane::tool::TCommandRegistrar veltrane_pdf_command_##id(#id, usage, summary, function)
