#pragma once
// The checks around a command that changes a PDF: a document whose objects stay enciphered is
// refused, and what of the input could not be read is told and turns the exit code nonzero.

#include <cstddef>
#include <string>
#include <vector>

namespace veltrane::pdf {
class TPDFDocument;
}

namespace veltrane::tool {

// The output was written, but parts of the input could not be read (each named on stderr).
constexpr int kExitReadInPart = 3;

// Prints "veltrane-pdf COMMAND: FILE: cannot read it as a PDF: REASON" (the reader's reason).
void ReportUnreadable(const char* command, const std::string& file, const std::string& reason);

// When `reason` is not empty: prints "veltrane-pdf COMMAND: FILE: REASON" and returns true.
bool Refuse(const char* command, const std::string& file, const std::string& reason);

// Prints each warning as "veltrane-pdf COMMAND: FILE: warning: TEXT" and returns the command's
// exit code after writing its output: 0, or kExitReadInPart when there was any.
int ExitAfterReading(const char* command, const std::string& file, const std::vector<std::string>& warnings,
                     std::size_t suppressed);

// Saves `doc` to `out` (compact when --compact was given) and returns the command's exit code:
// 1 with "veltrane-pdf COMMAND: OUT: REASON" when it cannot be written, else ExitAfterReading's.
int SaveAndExit(const char* command, pdf::TPDFDocument& doc, const std::string& in, const std::string& out);

}  // namespace veltrane::tool
