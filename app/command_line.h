#pragma once
// `veltrane IN OUT`: one document converted without a window, ending with an exit code.
//
//   CommandLineConversion conversion(services);
//   int code = conversion.Run("letter.docx", "/tmp/letter.pdf");   // 8 on success
//
// The checks run in a fixed order (so a missing input with a ".txt" output is 2, not 6); the
// conversion then drives the word processor and the virtual printer through the hand-off folder,
// takes the printer's answer as soon as it is written (waiting at most hTimeout seconds), and
// post-processes the PDF it copied to the output path.

#include <chrono>
#include <filesystem>
#include <string>

namespace veltrane::app {

namespace exit_code {
constexpr int kNotCommandLine = -1;      // the arguments do not ask for a conversion
constexpr int kNoGhostscript = 1;
constexpr int kInputMissing = 2;
constexpr int kOutputFolderMissing = 3;
constexpr int kPrinterTimeout = 4;
constexpr int kUnsupportedInput = 5;     // extension not supported, or the document does not open
constexpr int kOutputNotPdf = 6;
constexpr int kConverted = 8;
constexpr int kPrinterFailed = 9;
constexpr int kAnotherInstance = 10;
constexpr int kUnexpectedFailure = 11;   // anything else: the message goes to standard error
}  // namespace exit_code

// What a command-line conversion needs from the layers below; the program's own implementation
// drives LibreOffice and the virtual printer, tests substitute the word processor.
class ConversionServices {
 public:
  virtual ~ConversionServices() = default;
  virtual bool GhostscriptFound() = 0;
  // Writes the hand-off files, creating the hand-off folder when there is none yet.
  virtual void PrepareHandOffFolder() = 0;
  virtual void SetOutputFolder(const std::filesystem::path& folder) = 0;  // line 4 of "config.dat"
  // Opens the document in a new word-processor instance; false when it cannot be opened.
  virtual bool OpenDocument(const std::filesystem::path& input, bool plain_text) = 0;
  virtual void FreeWordProcessor() = 0;
  virtual void RememberDefaultPrinter() = 0;  // failures are ignored
  virtual void RestoreDefaultPrinter() = 0;   // failures are ignored
  virtual void SetOutputName(const std::string& base_name) = 0;  // "Outputfile.dat"
  virtual void PrintDocument() = 0;
  virtual std::string ReadPrinterResult() = 0;  // "0" success, "1" failure, else no answer yet
  // Puts the printer's PDF at `output`, replacing a file there only by a complete copy.
  virtual void CopyPrinterResult(const std::filesystem::path& output) = 0;
  // The command-line variant of the post-processing, on the PDF at `output`.
  virtual void PostProcess(const std::filesystem::path& output) = 0;
  virtual int TimeoutSeconds() = 0;  // hTimeout
  virtual void Log(const std::string& line) = 0;
  // Waits until the printer's answer may be there (it ends as soon as the answer is written) or
  // `at_most` has passed.
  virtual void WaitForPrinterAnswer(std::chrono::milliseconds at_most) = 0;
  // The clock that bounds the wait for the answer.
  virtual std::chrono::steady_clock::time_point Now() { return std::chrono::steady_clock::now(); }
};

bool IsSupportedDocument(const std::filesystem::path& path);

// Returns the exit code; exceptions from the services propagate (the caller maps them to
// exit_code::kUnexpectedFailure), after the word processor is freed and the default printer
// restored.
int ConvertCommandLine(const std::string& input, const std::string& output, ConversionServices& services);

// The text of `veltrane --help`: usage, exit codes, administrative verbs and where things live.
std::string CommandLineUsage();

}  // namespace veltrane::app
