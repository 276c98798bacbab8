// veltrane-pdf: inspect and rewrite PDF files with Veltrane's own PDF engine.
#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "command_registry.h"
#include "pdf/core/scratch_file.h"
#include "platform/atomic_temporaries.h"
#include "veltrane_version.h"

namespace {

// Lists every registered command in the registry's name order, with its usage line and then its
// summary on an indented line.
void PrintHelp(std::ostream& out) {
  out << "usage: veltrane-pdf COMMAND [ARGS...]\n"
         "       veltrane-pdf COMMAND --help\n\n"
         "Commands:\n";
  // Usage lines vary from a few words to a whole line: the summary goes on the next line.
  for (const auto& c : veltrane::tool::Commands()) out << "  " << c.usage << "\n      " << c.summary << "\n";
  out << "\nExit status: 0 success, 1 the operation failed, 2 wrong usage, 3 written, but parts of the\n"
         "input could not be read (each named on stderr). check: 0 clean, 1 unreadable, 2 repaired or\n"
         "read with warnings. Stopped by SIGINT or SIGTERM, it removes the file it was writing (the\n"
         "old OUT stays) and ends by that signal (shells show 130 or 143).\n"
         "\n--compact (with any command that writes a PDF) saves it with object streams and a\n"
         "cross-reference stream: a smaller file for PDF 1.5 readers and later.\n";
}

}  // namespace

int main(int argc, char** argv) {
  // Stopped by Ctrl+C or `timeout`, a save leaves no partial file beside its output.
  veltrane::pdf::SetScratchFileHooks({veltrane::platform::CreateAtomicTemporary, veltrane::platform::ForgetAtomicTemporary});
  veltrane::platform::InstallAtomicTemporaryCleanup();
  std::vector<std::string> args(argv + 1, argv + argc);
  // With no arguments, the help goes to stderr and the exit code is 2, as for any wrong usage.
  if (args.empty()) {
    PrintHelp(std::cerr);
    return 2;
  }
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    PrintHelp(std::cout);
    return 0;
  }
  if (args[0] == "--version") {
    std::cout << "veltrane-pdf " << VELTRANE_VERSION << "\n";
    return 0;
  }
  // Exact name match: the registry turns underscores into hyphens, so "set-info" is found but
  // "set_info" is not.
  for (const auto& c : veltrane::tool::Commands()) {
    if (c.name != args[0]) continue;
    std::vector<std::string> rest(args.begin() + 1, args.end());
    // Every "--compact" is removed wherever it stands, so commands never see it; for example,
    // "rewrite a.pdf --compact b.pdf" runs rewrite with a.pdf and b.pdf and compact output on.
    const auto compact = std::remove(rest.begin(), rest.end(), std::string("--compact"));
    veltrane::tool::SetCompactOutput(compact != rest.end());
    rest.erase(compact, rest.end());
    // Help is shown only when it is the sole remaining argument; a "--help" among other arguments
    // is passed on to the command.
    if (rest.size() == 1 && (rest[0] == "--help" || rest[0] == "-h")) {
      std::cout << "usage: veltrane-pdf " << c.usage << "\n" << c.summary << "\n";
      return 0;
    }
    return c.run(rest);
  }
  std::cerr << "veltrane-pdf: unknown command '" << args[0] << "' (see veltrane-pdf --help)\n";
  return 2;
}
