#pragma once
// The program's side of the hand-off with the virtual printer's converter. Both meet in the
// folder "$KORA/tmp/" on a fixed drive of the drive table:
//   "config.dat"         program folder, client name, Ghostscript folder, output folder, work folder
//   "Outputfile.dat"     base name of the current job's PDF ("noname" after preparation)
//   "ProcessResult.dat"  "2" no answer yet, "0" converted, "1" failed
//   "tmp.pdf"            the PDF of the last successful job
// One value per line, CR LF after every line. Folders are written with a trailing '/'.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace veltrane::convert {

struct ConversionState;

inline constexpr char kClientName[] = "Veltrane";

// "<root of drive>/$KORA/tmp/", or empty when the drive table has no such drive.
std::string HandOffFolderOnDrive(char drive);
// The first of drives C..F whose hand-off folder holds "config.dat"; empty when none.
// Every read and rewrite of "config.dat" and "ProcessResult.dat" uses it.
//
// A conversion may have a hand-off folder of its own (conversions side by side each need one):
// the functions below that take `own` then use that folder for everything, and the print tells
// the converter to answer there. An empty `own` means the shared folders.
std::string FindHandOffFolder();
// The hand-off folder of the last fixed drive A..Z that has one; empty when none.
// "Outputfile.dat", "tmp.pdf" and the preparation use it.
std::string LocateHandOffFolderForWriting();
bool HandOffFolderExists();

// Writes "config.dat", "ProcessResult.dat" ("2") and "Outputfile.dat" ("noname") into the
// folder, creates the converter's work folder and sets HandOffFolder.
void WriteHandOffFiles(const std::string& folder);
// Prepares the hand-off folder when some fixed drive has one; false when none exists (the caller
// then asks the user for a drive and calls WriteHandOffFiles itself).
bool PrepareHandOffFolder();
// Makes "<shared hand-off folder>/<name>/" a conversion's own folder: the shared "config.dat",
// "ProcessResult.dat" ("2") and "Outputfile.dat" ("noname"). Returns it with a trailing '/'.
// Throws ConversionError when the shared folder was not prepared.
std::string PrepareOwnHandOffFolder(const std::string& name);

// Replaces line 4 of "config.dat" (throws when there is no "config.dat" to update).
void SetOutputFolder(const std::string& folder);
// Writes "Outputfile.dat" with the job's base name.
void SetOutputName(const std::string& base_name, const std::string& own = {});
// The trimmed first line of "ProcessResult.dat", "2" when it cannot be read. An answer is reset
// to "2" (up to 6 attempts, 100 ms apart).
std::string ReadPrinterResult(const std::string& own = {});
// Waits until "ProcessResult.dat" holds an answer ("0" or "1") or `at_most` has passed, without
// taking the answer (ReadPrinterResult does). True when an answer is there. Watches the folder
// for the converter's write instead of sleeping, so a poll loop sees the answer at once.
bool WaitForPrinterAnswer(std::chrono::milliseconds at_most, const std::string& own = {});
// One tick of the printer-result timer for the conversion that waits (in its own hand-off
// folder when it has one): on "0" sets its
// PrinterSucceeded, on "1" clears it and sets its LastStatusText (language string 106); either
// way clears its WaitingForPrinter and logs the answer. True on an answer.
bool TakePrinterAnswer(ConversionState& state);
// True when another product prepared the folder last (its name, line 2 of "config.dat", in
// `client`).
bool OtherClientHoldsFolder(std::string* client = nullptr);
// Moves "tmp.pdf" of the folder found for writing to `output` (replacing it, never half-written);
// no copy of the document stays in the hand-off folder.
void CopyConvertedPdf(const std::filesystem::path& output, const std::string& own = {});

// Lines of a hand-off file (CR LF or LF ends); empty when it cannot be read.
std::vector<std::string> ReadHandOffLines(const std::filesystem::path& file);
// Writes lines, each ended by CR LF, to a temporary name and renames it over the file.
void WriteHandOffLines(const std::filesystem::path& file, const std::vector<std::string>& lines);

}  // namespace veltrane::convert
