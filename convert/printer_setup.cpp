#include "convert/printer_setup.h"

#include "convert/child_process.h"
#include "convert/conversion_state.h"
#include "platform/diagnostic_log.h"
#include "platform/file_lock.h"
#include "platform/locations.h"
#include "platform/printer_table.h"

namespace veltrane::convert {

namespace {

// Runs "printerconfig install" from the program's folder; why it could not run, or empty.
std::string RunPrinterSetup() {
  const auto tool = platform::ProgramFolder() / "printerconfig";
  try {
    WaitForProcess(StartProcess({tool.string(), "install"}), std::chrono::minutes(5));
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

bool PrinterWorks() {
  const auto printer = platform::FindPrinter(kPrinterName);
  return printer && platform::PrinterFault(*printer).empty();
}

}  // namespace

bool InstallPrinterIfMissing() {
  if (PrinterWorks()) return false;  // works, whichever installation it belongs to
  // Programs starting at once would each repair it: the first one does, the others then find it
  // working. Without the lock (a read-only state folder) the repair fails anyway, as it did before.
  const platform::FileLock repairing(platform::StateFolder() / "printer-setup.lock");
  const auto printer = platform::FindPrinter(kPrinterName);
  const std::string fault = printer ? platform::PrinterFault(*printer) : std::string();
  if (printer && fault.empty()) return false;
  // As with any exit code of the set-up tool: the table tells what it did.
  const std::string setup_error = RunPrinterSetup();
  if (!printer) return true;

  // An entry left by a moved or reinstalled program: pointed at ours, the conversion goes on.
  const auto repaired = platform::FindPrinter(kPrinterName);
  const std::string left = repaired ? platform::PrinterFault(*repaired) : "it was removed";
  if (left.empty()) {
    platform::WriteDiagnosticLog(std::string("Veltrane:-Printer ") + kPrinterName + " repaired: " + fault +
                                 "; its converter is now " + repaired->converter.string());
  } else {
    platform::WriteDiagnosticLog(std::string("Veltrane:-Printer ") + kPrinterName + " not repaired: " + left +
                                 (setup_error.empty() ? "" : "; printerconfig: " + setup_error));
  }
  return false;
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
