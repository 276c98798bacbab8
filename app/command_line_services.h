#pragma once
// The command-line conversion on the real word processor, virtual printer and pipeline.
//
//   settings::ApplicationSettings settings;                          // the program's instance
//   return RunCommandLineConversion(argv[1], argv[2]);               // the process's exit code

#include <optional>
#include <string>

#include "app/command_line.h"
#include "app/output_settings.h"
#include "convert/conversion_state.h"

namespace veltrane::settings {
class ApplicationSettings;
}

namespace veltrane::app {

class ProgramConversionServices : public ConversionServices {
 public:
  explicit ProgramConversionServices(settings::ApplicationSettings& settings) : settings_(settings) {}

  bool GhostscriptFound() override;
  void PrepareHandOffFolder() override;
  void SetOutputFolder(const std::filesystem::path& folder) override;
  bool OpenDocument(const std::filesystem::path& input, bool plain_text) override;
  void FreeWordProcessor() override;
  void RememberDefaultPrinter() override;
  void RestoreDefaultPrinter() override;
  void SetOutputName(const std::string& base_name) override;
  void PrintDocument() override;
  std::string ReadPrinterResult() override;
  void CopyPrinterResult(const std::filesystem::path& output) override;
  void PostProcess(const std::filesystem::path& output) override;
  int TimeoutSeconds() override;
  void Log(const std::string& line) override;
  void WaitForPrinterAnswer(std::chrono::milliseconds at_most) override;

 private:
  settings::ApplicationSettings& settings_;
  std::optional<OutputSettings> output_;  // loaded on first need
  convert::ConversionState state_;       // this conversion's headings
};

// Writes the hand-off files, creating the hand-off folder on drive C: when no drive has one yet
// (without a window there is no one to ask for a drive). Throws when that fails.
void PrepareHandOffFolderWithoutWindow();

// Runs `veltrane IN OUT` with the program's settings instance and returns the exit code. Every
// code but 8 also gets a line on standard error; an unexpected failure gives
// exit_code::kUnexpectedFailure with its message there.
int RunCommandLineConversion(const std::string& input, const std::string& output);

}  // namespace veltrane::app
