#include "app/command_line_services.h"

#include <iostream>
#include <stdexcept>
#include <system_error>

#include "app/output_pipeline.h"
#include "convert/conversion_state.h"
#include "convert/ghostscript.h"
#include "convert/handoff.h"
#include "convert/office_supply.h"
#include "convert/printer_setup.h"
#include "convert/word_client.h"
#include "platform/diagnostic_log.h"
#include "postprocess/pipeline_steps.h"
#include "settings/application_settings.h"

namespace veltrane::app {
namespace fs = std::filesystem;

bool ProgramConversionServices::GhostscriptFound() { return !convert::FindGhostscript().empty(); }

void ProgramConversionServices::PrepareHandOffFolder() {
  // A fresh user's first conversion installs the virtual printer, as the window's first show does
  // (after the hand-off folder, where the diagnostic log goes).
  PrepareHandOffFolderWithoutWindow();
  convert::InstallPrinterIfMissing();
}

void PrepareHandOffFolderWithoutWindow() {
  if (convert::PrepareHandOffFolder()) return;
  // No hand-off folder yet: a command line has no one to ask for a drive, so it takes drive C:,
  // the drive the picker offers first.
  const std::string folder = convert::HandOffFolderOnDrive('C');
  if (folder.empty()) throw std::runtime_error("drive C: has no folder; cannot create the hand-off folder");
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) throw std::runtime_error("cannot create the hand-off folder " + folder + ": " + ec.message());
  convert::WriteHandOffFiles(folder);
}

void ProgramConversionServices::SetOutputFolder(const fs::path& folder) { convert::SetOutputFolder(folder.string()); }

bool ProgramConversionServices::OpenDocument(const fs::path& input, bool plain_text) {
  const auto& s = settings_.security;
  return convert::OpenInWordProcessor(input.string(), plain_text,
                                      convert::WordOptions{s.hBookmarkEanbled, s.hBookmarkLevel, s.hTimeout}, state_);
}

// One document per process: the word processor is ended, not closed and quit.
void ProgramConversionServices::FreeWordProcessor() { convert::EndWordObject(); }
void ProgramConversionServices::RememberDefaultPrinter() { convert::RememberDefaultPrinter(); }
void ProgramConversionServices::RestoreDefaultPrinter() { convert::RestoreDefaultPrinter(); }
void ProgramConversionServices::SetOutputName(const std::string& base_name) { convert::SetOutputName(base_name); }

void ProgramConversionServices::PrintDocument() {
  convert::TWordObject* word = convert::CurrentWordObject();
  if (!word) throw std::runtime_error("the word processor is not running");
  const auto& s = settings_.security;
  word->PrintDocument(s.hPrint, s.hMulitplepages, s.hPagerange, s.hPrintFrom, s.hPrintTo);
}

std::string ProgramConversionServices::ReadPrinterResult() { return convert::ReadPrinterResult(); }

void ProgramConversionServices::CopyPrinterResult(const fs::path& output) { convert::CopyConvertedPdf(output); }

void ProgramConversionServices::PostProcess(const fs::path& output) {
  std::string open_error;
  const auto result =
      RunOutputPipeline(output_, settings_, postprocess::PipelineOrder::CommandLine, output, &state_, &open_error);
  const bool protect = output_->security.SecurityOn;
  // Reporting success for a file whose settings (a password, say) were not applied would be wrong.
  if (result == postprocess::PipelineResult::SaveFailed) {
    throw std::runtime_error("cannot save the processed PDF over " + output.string() +
                             (protect ? "; the unprotected printer's output was removed"
                                      : "; it holds the printer's output without the output settings"));
  }
  if (result == postprocess::PipelineResult::NotOpened && protect) {
    throw std::runtime_error("cannot open the printer's PDF " + output.string() + " to protect it" +
                             (open_error.empty() ? "" : " (" + open_error + ")") + "; the unprotected file was removed");
  }
}

int ProgramConversionServices::TimeoutSeconds() { return settings_.security.hTimeout; }
void ProgramConversionServices::Log(const std::string& line) { platform::WriteDiagnosticLog(line); }
void ProgramConversionServices::WaitForPrinterAnswer(std::chrono::milliseconds at_most) {
  convert::WaitForPrinterAnswer(at_most);
}

namespace {

const char* Explanation(int code) {
  switch (code) {
    case exit_code::kNoGhostscript: return "Ghostscript was not found";
    case exit_code::kInputMissing: return "the document does not exist";
    case exit_code::kOutputFolderMissing: return "the folder of the output file does not exist";
    case exit_code::kPrinterTimeout: return "the virtual printer did not answer in time (hTimeout)";
    case exit_code::kUnsupportedInput: return "the document type is not supported or the document cannot be opened";
    case exit_code::kOutputNotPdf: return "the output file name does not end in .pdf";
    case exit_code::kPrinterFailed: return "the virtual printer could not convert the document";
    default: return nullptr;
  }
}

}  // namespace

int RunCommandLineConversion(const std::string& input, const std::string& output) {
  // The word processor kept for a next document is not needed: the process ends now. It is quit
  // on every way out, also after a failure, because quitting it later from a static destructor
  // (after the bridge's own teardown) crashes the process.
  struct OfficeShutdown {
    ~OfficeShutdown() {
      try {
        convert::ShutDownOffice();
      } catch (...) {
      }
    }
  } office_shutdown;
  int code;
  try {
    settings::ApplicationSettings* settings = settings::CurrentSettings();
    if (!settings) throw std::logic_error("the settings are not loaded");
    ProgramConversionServices services(*settings);
    code = ConvertCommandLine(input, output, services);
  } catch (const std::exception& e) {
    std::cerr << "veltrane: " << input << ": " << e.what() << "\n";
    return exit_code::kUnexpectedFailure;
  } catch (...) {
    std::cerr << "veltrane: " << input << ": unexpected failure\n";
    return exit_code::kUnexpectedFailure;
  }
  if (const char* why = Explanation(code)) std::cerr << "veltrane: " << input << ": " << why << " (exit code " << code << ")\n";
  return code;
}

}  // namespace veltrane::app
