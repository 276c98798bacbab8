/*
 * Keeps the installed printers as a tab-separated text file in the state folder, and the default
 * printer device in a win.ini file beside it. Readers parse the files on every call without
 * locking. Writers take a FileLock on the file's ".lock" companion, reread the file under it,
 * change it in memory and replace it whole through AtomicFile, so concurrent writers do not lose
 * each other's changes. Printer names compare without regard to case throughout.
 */
#include "platform/printer_table.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/atomic_file.h"
#include "platform/file_lock.h"
#include "platform/locations.h"

namespace veltrane::platform {
namespace fs = std::filesystem;

namespace {

fs::path TablePath() { return StateFolder() / "printers"; }

bool SameName(const std::string& a, const std::string& b) {
  // Folds case byte by byte with std::tolower, so names of different byte lengths never match.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::vector<std::string> Lines(const fs::path& path) {
  std::vector<std::string> lines;
  // A missing or unreadable file gives no lines rather than an error.
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    // Strips the CR of CR LF lines, such as the ones SetDefaultPrinterDevice writes.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

void Replace(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  AtomicFile file(path, 0644, Durability::Content);
  // A failure in either step throws, with the error that AtomicFile reports.
  if (!(file.Write(content) && file.Commit()))
    throw std::runtime_error("Cannot write " + path.string() + ": " + file.error().message());
}

void WriteTable(const std::vector<PrinterEntry>& printers) {
  std::string content;
  for (const auto& p : printers) {
    // Five tab-separated fields per line, matching the parse in InstalledPrinters. CheckField
    // keeps tabs and line breaks out of fields, so each line splits back the same way.
    content += p.name + '\t' + p.driver + '\t' + p.port + '\t' + p.spool_folder.string() + '\t' +
               p.converter.string() + '\n';
  }
  Replace(TablePath(), content);
}

void CheckField(const std::string& field) {
  if (field.find_first_of("\t\r\n") != std::string::npos) {
    throw std::invalid_argument("A printer field may not hold tabs or line breaks");
  }
}

}  // namespace

std::vector<PrinterEntry> InstalledPrinters() {
  std::vector<PrinterEntry> printers;
  for (const auto& line : Lines(TablePath())) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    std::string field;
    while (std::getline(in, field, '\t')) fields.push_back(field);
    // Lines with any other field count, or with an empty name, are skipped silently.
    if (fields.size() != 5 || fields[0].empty()) continue;  // not a printer line
    printers.push_back({fields[0], fields[1], fields[2], fields[3], fields[4]});
  }
  return printers;
}

std::optional<PrinterEntry> FindPrinter(const std::string& name) {
  for (auto& p : InstalledPrinters()) {
    // The first match in file order wins.
    if (SameName(p.name, name)) return p;
  }
  return std::nullopt;
}

bool PrinterInstalled(const std::string& name) { return FindPrinter(name).has_value(); }

void AddPrinter(const PrinterEntry& printer) {
  // Every field is checked before the lock is taken, so an invalid entry throws and leaves the
  // table unchanged.
  for (const auto& f : {printer.name, printer.driver, printer.port, printer.spool_folder.string(),
                        printer.converter.string()}) {
    CheckField(f);
  }
  const FileLock lock(LockFileOf(TablePath()));
  auto printers = InstalledPrinters();
  // Drops any entry with the same name, compared without case, and appends the new entry at the
  // end.
  std::erase_if(printers, [&](const PrinterEntry& p) { return SameName(p.name, printer.name); });
  printers.push_back(printer);
  // Runs before the table is written, so if creating the folder throws, the table stays as it was.
  fs::create_directories(printer.spool_folder);
  WriteTable(printers);
}

bool RemovePrinter(const std::string& name) {
  const FileLock lock(LockFileOf(TablePath()));
  auto printers = InstalledPrinters();
  const auto removed =
      std::erase_if(printers, [&](const PrinterEntry& p) { return SameName(p.name, name); });
  // The file is rewritten only when something was removed.
  if (removed) WriteTable(printers);
  return removed > 0;
}

std::string PrinterFault(const PrinterEntry& printer) {
  std::error_code ec;
  const auto& converter = printer.converter;
  if (converter.empty()) return "it names no converter";
  if (!fs::exists(converter, ec)) return "its converter " + converter.string() + " is missing";
  if (!fs::is_regular_file(converter, ec) || ::access(converter.c_str(), X_OK) != 0)
    return "its converter " + converter.string() + " is not an executable program";

  const auto& spool = printer.spool_folder;
  if (spool.empty()) return "it names no spool folder";
  // A missing spool folder is created with the first job: the nearest folder that exists must
  // take new entries.
  fs::path existing = spool;
  while (!fs::exists(existing, ec) && existing.has_relative_path()) existing = existing.parent_path();
  if (existing.empty()) existing = ".";
  // When the spool path itself exists, it must be a folder.
  if (existing == spool && !fs::is_directory(spool, ec))
    return "its spool folder " + spool.string() + " is not a folder";
  if (!fs::is_directory(existing, ec) || ::access(existing.c_str(), W_OK | X_OK) != 0)
    return "its spool folder " + spool.string() + " cannot be written";
  // An empty string means that no fault was found.
  return {};
}

fs::path WinIniPath() { return StateFolder() / "win.ini"; }

std::optional<std::string> DefaultPrinterDevice() {
  bool in_windows = false;
  for (const auto& line : Lines(WinIniPath())) {
    if (!line.empty() && line.front() == '[') {
      // The whole line is compared, so "[Windows]" counts as the section but "[windows] " with a
      // trailing space does not.
      in_windows = SameName(line, "[windows]");
      continue;
    }
    const auto equals = line.find('=');
    // The key is not trimmed, so "device =" does not match; the first matching line wins.
    if (in_windows && equals != std::string::npos && SameName(line.substr(0, equals), "device")) {
      return line.substr(equals + 1);
    }
  }
  return std::nullopt;
}

void SetDefaultPrinterDevice(const std::string& device) {
  CheckField(device);
  const FileLock lock(LockFileOf(WinIniPath()));
  std::vector<std::string> lines = Lines(WinIniPath());
  bool in_windows = false, written = false;
  // Becomes the index of the header that follows [windows], or stays at the end of the file when
  // the section comes last.
  size_t windows_end = lines.size();
  bool has_windows = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto& line = lines[i];
    if (!line.empty() && line.front() == '[') {
      if (in_windows) windows_end = i;
      in_windows = SameName(line, "[windows]");
      has_windows |= in_windows;
      continue;
    }
    const auto equals = line.find('=');
    // Only the first device line of the section is replaced; any later ones stay.
    if (in_windows && !written && equals != std::string::npos &&
        SameName(line.substr(0, equals), "device")) {
      lines[i] = "device=" + device;
      written = true;
    }
  }
  if (!written) {
    // Without a section, one is appended and the device line goes right after it.
    if (!has_windows) {
      lines.push_back("[windows]");
      windows_end = lines.size();
    }
    // Inserting at windows_end makes the new line the last of the section, just before the next
    // header.
    lines.insert(lines.begin() + static_cast<long>(windows_end), "device=" + device);
  }
  std::string content;
  // Lines are rejoined with CR LF, whatever ending they had before.
  for (const auto& l : lines) content += l + "\r\n";
  Replace(WinIniPath(), content);
}

}  // namespace veltrane::platform
