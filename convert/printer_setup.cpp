#include "convert/printer_setup.h"

#include "convert/child_process.h"
#include "convert/conversion_state.h"
#include "platform/locations.h"
#include "platform/printer_table.h"

namespace veltrane::convert {

bool InstallPrinterIfMissing() {
  if (platform::PrinterInstalled(kPrinterName)) return false;
  const auto tool = platform::ProgramFolder() / "printerconfig";
  try {
    WaitForProcess(StartProcess({tool.string(), "install"}), std::chrono::minutes(5));
  } catch (const std::exception&) {
    // As with any exit code of the set-up tool: the user is told to start again.
  }
  return true;
}

void RememberDefaultPrinter() {
  std::string name;
  try {
    if (const auto device = platform::DefaultPrinterDevice()) name = device->substr(0, device->find(','));
  } catch (const std::exception&) {
    name.clear();
  }
  SavedDefaultPrinter = name.empty() ? kFallbackDevice : name;
}

void RestoreDefaultPrinter() {
  platform::SetDefaultPrinterDevice(SavedDefaultPrinter == kFallbackDevice
                                        ? SavedDefaultPrinter
                                        : SavedDefaultPrinter + ", ,");
}

}  // namespace veltrane::convert
