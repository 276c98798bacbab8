/*
 * Defines the process-wide hand-off strings and works out where a conversion's PDF goes.
 */
#include "convert/conversion_state.h"

#include <filesystem>

namespace veltrane::convert {

std::string HandOffFolder;
std::string SavedDefaultPrinter;
std::string FromPrinterFolder;

std::string ConversionState::OutputPathFor(const std::string& document_path) const {
  if (!ExplicitOutputFile.empty()) return ExplicitOutputFile;
  // Only the last extension is dropped: "/in/a.b.docx" with OutputFolder "/srv/out" gives
  // "/srv/out/a.b.pdf".
  const auto stem = std::filesystem::path(document_path).stem().string();
  return (std::filesystem::path(OutputFolder) / (stem + ".pdf")).string();
}

}  // namespace veltrane::convert
