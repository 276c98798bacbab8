#pragma once
// The printers this user has, and the default printer.
//
// The printer table is "<state>/printers": one printer per line, fields separated by tabs:
//   name, driver, port, spool folder, converter program
// A print job is a PDF file that the word processor writes into the printer's spool folder; the
// spooler then starts the printer's converter on it. The default printer is the "device" entry
// ("name,driver,port") of section [windows] in "<state>/win.ini". Both files are replaced
// atomically (temporary file + rename), so readers always see a whole file and take no lock; each
// change holds the lock on "<file>.lock" from its read to its rename, so that programs changing a
// file at once do not undo each other's change.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace veltrane::platform {

struct PrinterEntry {
  std::string name;
  std::string driver;
  std::string port;
  std::filesystem::path spool_folder;
  std::filesystem::path converter;
};

std::vector<PrinterEntry> InstalledPrinters();
// Names compare without regard to case.
std::optional<PrinterEntry> FindPrinter(const std::string& name);
bool PrinterInstalled(const std::string& name);
// Adds the printer (replacing one of the same name) and creates its spool folder.
void AddPrinter(const PrinterEntry& printer);
// True when a printer of that name was there.
bool RemovePrinter(const std::string& name);
// Why jobs sent to the printer cannot be converted ("its converter /old/KoraConvertToPDF is
// missing"), or empty when its converter is an executable program and its spool folder is a
// writable folder or can be created. An entry left behind by a moved installation fails here.
std::string PrinterFault(const PrinterEntry& printer);

std::filesystem::path WinIniPath();
// The "device" entry of [windows] in "win.ini", when there is one.
std::optional<std::string> DefaultPrinterDevice();
// Writes the "device" entry, keeping every other line of the file.
void SetDefaultPrinterDevice(const std::string& device);

}  // namespace veltrane::platform
