#include "app/command_line.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "convert/word_client.h"

namespace veltrane::app {
namespace fs = std::filesystem;

namespace {

std::string UpperExtension(const fs::path& p) {
  std::string ext = p.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
  return ext;
}

bool Blank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return c <= ' '; });
}

// Frees the word processor and restores the default printer on every way out, also when a step
// throws: the user's default printer must not stay on the virtual one.
class ConversionScope {
 public:
  explicit ConversionScope(ConversionServices& s) : s_(s) {}
  ConversionScope(const ConversionScope&) = delete;
  ConversionScope& operator=(const ConversionScope&) = delete;
  ~ConversionScope() {
    FreeWordProcessor();
    RestoreDefaultPrinter();
  }
  void WordProcessorOpen() { word_open_ = true; }
  void PrinterRemembered() { printer_remembered_ = true; }
  void FreeWordProcessor() {
    if (!word_open_) return;
    word_open_ = false;
    try {
      s_.FreeWordProcessor();
    } catch (...) {
    }
  }
  void RestoreDefaultPrinter() {
    if (!printer_remembered_) return;
    printer_remembered_ = false;
    try {
      s_.RestoreDefaultPrinter();
    } catch (...) {
    }
  }

 private:
  ConversionServices& s_;
  bool word_open_ = false;
  bool printer_remembered_ = false;
};

}  // namespace

bool IsSupportedDocument(const fs::path& path) {
  const std::string ext = UpperExtension(path);
  return ext == ".DOC" || ext == ".DOCX" || ext == ".DOT" || ext == ".RTF" || ext == ".TXT" || ext == ".WRI";
}

int ConvertCommandLine(const std::string& input_arg, const std::string& output_arg, ConversionServices& services) {
  using namespace exit_code;
  if (Blank(input_arg) || Blank(output_arg)) return kNotCommandLine;
  if (!services.GhostscriptFound()) return kNoGhostscript;

  // Relative paths, as typed in a shell, are taken from the current folder ("a.pdf" lands
  // there); the word processor and the converter run elsewhere and get absolute ones.
  std::error_code ec;
  const fs::path in = fs::absolute(fs::path(input_arg), ec).lexically_normal();
  if (ec || !fs::is_regular_file(in, ec)) return kInputMissing;
  const fs::path out = fs::absolute(fs::path(output_arg), ec).lexically_normal();
  if (ec || !fs::is_directory(out.parent_path(), ec)) return kOutputFolderMissing;
  if (!IsSupportedDocument(in)) return kUnsupportedInput;
  if (UpperExtension(out) != ".PDF") return kOutputNotPdf;

  services.PrepareHandOffFolder();
  services.SetOutputFolder(out.parent_path());

  ConversionScope scope(services);
  scope.WordProcessorOpen();
  if (!services.OpenDocument(in, convert::IsPlainDocument(in.string()))) return kUnsupportedInput;

  try {
    services.RememberDefaultPrinter();
  } catch (...) {
  }
  scope.PrinterRemembered();

  services.SetOutputName(out.stem().string());
  services.Log("Veltrane:-Set Dest PDF name to save(noext) : " + in.stem().string() + " OK ");
  services.PrintDocument();
  services.Log("Veltrane:-WordObject Printing  DOC ...");

  // The answer is taken the moment the converter writes it; hTimeout bounds the wait, and a look
  // at the deadline itself still counts.
  std::string answer;
  const auto timeout = std::chrono::seconds(services.TimeoutSeconds());
  if (timeout.count() > 0) {
    const auto deadline = services.Now() + timeout;
    for (;;) {
      answer = services.ReadPrinterResult();
      if (answer == "0" || answer == "1") break;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - services.Now());
      if (left.count() <= 0) break;
      services.WaitForPrinterAnswer(left);
    }
  }
  scope.FreeWordProcessor();

  if (answer != "0" && answer != "1") return kPrinterTimeout;
  if (answer == "1") return kPrinterFailed;

  services.CopyPrinterResult(out);
  services.Log("Veltrane:- command Create output file ..." + out.string());
  if (fs::exists(out, ec)) services.PostProcess(out);
  return kConverted;
}

}  // namespace veltrane::app
