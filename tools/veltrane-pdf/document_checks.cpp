/*
 * Prints the stderr messages of commands that change a PDF, each starting with the tool name, the
 * command and a file, and turns the reader's warnings into the exit code. SaveAndExit applies the
 * --compact setting and saves. Only after a successful save does it pass the document's warnings
 * to ExitAfterReading, so an output written from a partly read input exits 3 and a failed save
 * exits 1.
 */
#include "document_checks.h"

#include <iostream>

#include "command_registry.h"
#include "pdf/core/document.h"

namespace veltrane::tool {

void ReportUnreadable(const char* command, const std::string& file, const std::string& reason) {
  std::cerr << "veltrane-pdf " << command << ": " << file << ": cannot read it as a PDF"
            << (reason.empty() ? "" : ": " + reason) << "\n";
}

bool Refuse(const char* command, const std::string& file, const std::string& reason) {
  // An empty reason means there is nothing to refuse, so nothing is printed and the caller goes
  // on.
  if (reason.empty()) return false;
  std::cerr << "veltrane-pdf " << command << ": " << file << ": " << reason << "\n";
  return true;
}

int ExitAfterReading(const char* command, const std::string& file, const std::vector<std::string>& warnings,
                     std::size_t suppressed) {
  for (const std::string& warning : warnings) {
    std::cerr << "veltrane-pdf " << command << ": " << file << ": warning: " << warning << "\n";
  }
  // Warnings beyond the listed ones are only counted: for example, 4 suppressed prints one
  // "warning: 4 more" line and still turns the result into kExitReadInPart.
  if (suppressed > 0) {
    std::cerr << "veltrane-pdf " << command << ": " << file << ": warning: " << suppressed << " more\n";
  }
  return warnings.empty() && suppressed == 0 ? 0 : kExitReadInPart;
}

int SaveAndExit(const char* command, pdf::TPDFDocument& doc, const std::string& in, const std::string& out) {
  // The setting is read from the global --compact flag just before saving, because that flag is
  // stored per run and not on the document.
  doc.Compact = CompactOutput();
  if (!doc.SaveToFile(out)) {
    std::cerr << "veltrane-pdf " << command << ": " << out << ": " << doc.LastErrorText() << "\n";
    return 1;
  }
  return ExitAfterReading(command, in, doc.Warnings(), doc.SuppressedWarnings());
}

}  // namespace veltrane::tool
