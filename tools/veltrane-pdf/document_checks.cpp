#include "document_checks.h"

#include <iostream>

namespace veltrane::tool {

void ReportUnreadable(const char* command, const std::string& file, const std::string& reason) {
  std::cerr << "veltrane-pdf " << command << ": " << file << ": cannot read it as a PDF"
            << (reason.empty() ? "" : ": " + reason) << "\n";
}

bool Refuse(const char* command, const std::string& file, const std::string& reason) {
  if (reason.empty()) return false;
  std::cerr << "veltrane-pdf " << command << ": " << file << ": " << reason << "\n";
  return true;
}

int ExitAfterReading(const char* command, const std::string& file, const std::vector<std::string>& warnings,
                     std::size_t suppressed) {
  for (const std::string& warning : warnings) {
    std::cerr << "veltrane-pdf " << command << ": " << file << ": warning: " << warning << "\n";
  }
  if (suppressed > 0) {
    std::cerr << "veltrane-pdf " << command << ": " << file << ": warning: " << suppressed << " more\n";
  }
  return warnings.empty() && suppressed == 0 ? 0 : kExitReadInPart;
}

}  // namespace veltrane::tool
