/*
 * Runs the file exchange with the printer's converter. Preparation writes the three control files
 * and then switches the global hand-off folder. A conversion names its PDF, waits for the result
 * file to change, takes and resets the answer, and then moves tmp.pdf out. Results and config.dat
 * come from the first C..F folder that holds config.dat, while the name and the PDF go to the last
 * fixed drive's folder, unless a conversion passes its own. SetOutputFolder and
 * PrepareOwnHandOffFolder throw until config.dat exists.
 */
#include "convert/handoff.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <thread>

#include "convert/conversion_error.h"
#include "convert/conversion_state.h"
#include "convert/ghostscript.h"
#include "platform/atomic_file.h"
#include "platform/diagnostic_log.h"
#include "platform/drives.h"
#include "platform/locations.h"
#include "settings/language.h"
#include "settings/text_compare.h"

namespace veltrane::convert {
namespace fs = std::filesystem;

namespace {

const char kConfig[] = "config.dat";
const char kOutputName[] = "Outputfile.dat";
const char kResult[] = "ProcessResult.dat";
const char kPdf[] = "tmp.pdf";

std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// Empty or whitespace-only text gives ""; for example, " 0 " gives "0".
std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}


// Where a conversion's answer and its PDF lie.
std::string ResultFolder(const std::string& own) { return own.empty() ? FindHandOffFolder() : WithSlash(own); }
// With no own folder, the two can be different shared folders: the answer comes from the first
// C..F folder holding config.dat, and the PDF from the last fixed drive's folder.
std::string PdfFolder(const std::string& own) { return own.empty() ? LocateHandOffFolderForWriting() : WithSlash(own); }

// Callers that need config.dat to exist use this, so they fail with ConversionError before any
// preparation has run.
std::string ConfigFolderOrThrow() {
  const auto folder = FindHandOffFolder();
  if (folder.empty()) throw ConversionError("No hand-off folder with \"config.dat\" on drives C to F");
  return folder;
}

}  // namespace

std::string HandOffFolderOnDrive(char drive) {
  const auto root = platform::DriveRoot(drive);
  if (!root) return "";
  return WithSlash((*root / "$KORA" / "tmp").string());
}

std::string FindHandOffFolder() {
  // The first match wins, even when a later drive's folder also holds config.dat.
  for (char drive : {'C', 'D', 'E', 'F'}) {
    const auto folder = HandOffFolderOnDrive(drive);
    std::error_code error;
    if (!folder.empty() && fs::exists(fs::path(folder) / kConfig, error)) return folder;
  }
  return "";
}

std::string LocateHandOffFolderForWriting() {
  std::string found;
  // found is overwritten on each hit, so the last drive in FixedDriveLetters order wins;
  // config.dat need not exist there.
  for (char drive : platform::FixedDriveLetters()) {
    const auto folder = HandOffFolderOnDrive(drive);
    std::error_code error;
    if (!folder.empty() && fs::is_directory(folder, error)) found = folder;
  }
  return found;
}

bool HandOffFolderExists() { return !LocateHandOffFolderForWriting().empty(); }

std::vector<std::string> ReadHandOffLines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

void WriteHandOffLines(const fs::path& file, const std::vector<std::string>& lines) {
  std::string content;
  // Every line, the last included, ends in CR LF; for example, {"2"} becomes "2\r\n".
  for (const auto& line : lines) content += line + "\r\n";
  // Messages between this program and the printer's converter: a crash makes the conversion start
  // over, so the rename is all they need, not a sync that can stall on a busy disk.
  if (!platform::WriteFileAtomically(file, content, 0644, platform::Durability::None))
    throw ConversionError("Cannot write " + file.string());
}

void WriteHandOffFiles(const std::string& folder) {
  const auto work = WithSlash((platform::TempFolder() / "KO_RAConvertToPDF").string());
  fs::create_directories(work);
  fs::create_directories(folder);
  // The line order is the converter's config layout; the Ghostscript line is empty when none is
  // found.
  WriteHandOffLines(fs::path(folder) / kConfig,
                    {WithSlash(platform::ProgramFolder().string()), kClientName, FindGhostscript(),
                     " ", work});
  WriteHandOffLines(fs::path(folder) / kResult, {"2"});
  WriteHandOffLines(fs::path(folder) / kOutputName, {"noname"});
  // The global folder and the log folder change only after every directory and file write
  // succeeded, so a write that throws leaves them as they were.
  HandOffFolder = WithSlash(folder);
  platform::SetDiagnosticLogFolder(HandOffFolder);
}

bool PrepareHandOffFolder() {
  const auto folder = LocateHandOffFolderForWriting();
  if (folder.empty()) return false;
  WriteHandOffFiles(folder);
  return true;
}

std::string PrepareOwnHandOffFolder(const std::string& name) {
  const auto folder = WithSlash((fs::path(ConfigFolderOrThrow()) / name).string());
  fs::create_directories(folder);
  // The shared config.dat is copied line for line at this moment, so a later SetOutputFolder
  // changes only the shared copy, not this one.
  WriteHandOffLines(fs::path(folder) / kConfig, ReadHandOffLines(fs::path(FindHandOffFolder()) / kConfig));
  WriteHandOffLines(fs::path(folder) / kResult, {"2"});
  WriteHandOffLines(fs::path(folder) / kOutputName, {"noname"});
  return folder;
}

void SetOutputFolder(const std::string& folder) {
  const fs::path config = fs::path(ConfigFolderOrThrow()) / kConfig;
  auto lines = ReadHandOffLines(config);
  lines.resize(std::max<size_t>(lines.size(), 5));
  // Trailing slashes are stripped but a lone "/" is kept; for example, "/tmp/out//" becomes
  // "/tmp/out".
  std::string value = folder;
  while (value.size() > 1 && value.back() == '/') value.pop_back();
  lines[3] = value;
  WriteHandOffLines(config, lines);
}

void SetOutputName(const std::string& base_name, const std::string& own) {
  const auto folder = PdfFolder(own);
  if (folder.empty()) throw ConversionError("No hand-off folder on a fixed drive");
  WriteHandOffLines(fs::path(folder) / kOutputName, {base_name});
}

std::string ReadPrinterResult(const std::string& own) {
  const auto folder = ResultFolder(own);
  // A missing folder or an empty file reads as "2", the same as no answer yet, so callers keep
  // waiting instead of failing.
  if (folder.empty()) return "2";
  const auto file = fs::path(folder) / kResult;
  const auto lines = ReadHandOffLines(file);
  if (lines.empty()) return "2";
  const std::string value = Trim(lines.front());
  // Any value other than "2" is consumed by rewriting "2", so the next job starts unanswered. The
  // value read is still returned, even if all six rewrites fail.
  if (value != "2") {
    for (int attempt = 0; attempt < 6; ++attempt) {
      try {
        WriteHandOffLines(file, {"2"});
        break;
      } catch (const ConversionError&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    }
  }
  return value;
}

namespace {

bool AnswerIn(const fs::path& file) {
  const auto lines = ReadHandOffLines(file);
  const std::string value = lines.empty() ? "" : Trim(lines.front());
  return value == "0" || value == "1";
}

}  // namespace

bool WaitForPrinterAnswer(std::chrono::milliseconds at_most, const std::string& own) {
  const auto deadline = std::chrono::steady_clock::now() + at_most;
  const auto folder = ResultFolder(own);
  if (folder.empty()) {
    std::this_thread::sleep_for(at_most);
    return false;
  }
  const fs::path file = fs::path(folder) / kResult;
  // The converter writes the file under a temporary name and renames it into place.
  const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  // Watching the whole folder catches both a rename into place and a direct write. Without
  // inotify, the code sleeps to the deadline and checks once.
  if (watch < 0 || inotify_add_watch(watch, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE) < 0) {
    if (watch >= 0) close(watch);
    std::this_thread::sleep_until(deadline);
    return AnswerIn(file);
  }
  // This first check catches an answer written before the watch existed, which would otherwise
  // raise no event.
  bool answered = AnswerIn(file);
  while (!answered) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd ready{watch, POLLIN, 0};
    const int n = poll(&ready, 1, static_cast<int>(left.count()));
    if (n < 0 && errno != EINTR) {
      std::this_thread::sleep_until(deadline);
      answered = AnswerIn(file);
      break;
    }
    if (n <= 0) continue;  // time is up, or a signal
    alignas(inotify_event) char events[4096];
    // Events are drained but not inspected: any change in the folder, including changes to
    // unrelated files, leads to a fresh read of the result file.
    while (read(watch, events, sizeof events) > 0) {
    }
    answered = AnswerIn(file);
  }
  close(watch);
  return answered;
}

bool TakePrinterAnswer(ConversionState& state) {
  const auto answer = ReadPrinterResult(state.HandOff);
  if (answer == "0") {
    // WaitingForPrinter is cleared after the result and status text are set, so a thread that sees
    // it false reads the final values.
    state.PrinterSucceeded = true;
    state.WaitingForPrinter = false;
    platform::WriteDiagnosticLog("Veltrane:-Get G_CreatePdf OK MSG ");
    return true;
  }
  if (answer == "1") {
    state.LastStatusText = settings::LangString(106);
    state.PrinterSucceeded = false;
    state.WaitingForPrinter = false;
    platform::WriteDiagnosticLog("Veltrane:-Get G_CreatePdf Failed MSG ");
    return true;
  }
  return false;
}

bool OtherClientHoldsFolder(std::string* client) {
  const auto lines = ReadHandOffLines(fs::path(ConfigFolderOrThrow()) / kConfig);
  // A config.dat with fewer than two lines gives an empty name, which counts as another client.
  const std::string name = lines.size() > 1 ? lines[1] : "";
  if (client) *client = name;
  return !settings::SameTextIgnoringCase(name, kClientName);
}

void CopyConvertedPdf(const fs::path& output, const std::string& own) {
  const auto folder = PdfFolder(own);
  if (folder.empty()) throw ConversionError("No hand-off folder on a fixed drive");
  if (own.empty()) FromPrinterFolder = folder;
  const fs::path source = fs::path(folder) / kPdf;
  // The printer's copy is taken, not left behind: moved when both lie on one file system (the
  // rename replaces the output at once), else copied through a temporary beside the output.
  std::error_code error;
  // Rename fails across file systems and when tmp.pdf is missing; the copy is then tried.
  fs::rename(source, output, error);
  if (!error) return;
  platform::AtomicFile copy(output, 0600);
  // The copy is committed before the source is removed, so a failed copy leaves tmp.pdf in place;
  // a failed removal is ignored.
  if (copy.CopyFrom(source) && copy.Commit()) {
    fs::remove(source, error);
    return;
  }
  throw ConversionError("Cannot copy the converted PDF to " + output.string() + ": " + copy.error().message());
}

}  // namespace veltrane::convert
