#include "convert/conversion_state.h"

#include <filesystem>

namespace veltrane::convert {

std::string OutputFolder;
std::string ExplicitOutputFile;
std::string HandOffFolder;
std::string LastStatusText;
std::atomic<bool> WaitingForPrinter{false};
std::atomic<bool> PrinterSucceeded{false};
std::atomic<bool> DocumentConverted{false};
std::atomic<bool> MergeMode{false};
std::string MergeTarget;
std::string SavedDefaultPrinter;
std::string FromPrinterFolder;

std::string OutputPathFor(const std::string& document_path) {
  if (!ExplicitOutputFile.empty()) return ExplicitOutputFile;
  const auto stem = std::filesystem::path(document_path).stem().string();
  return (std::filesystem::path(OutputFolder) / (stem + ".pdf")).string();
}

}  // namespace veltrane::convert
