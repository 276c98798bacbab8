#include <atomic>
#include <mutex>

#include "app/program_document_converter.h"
#include "convert/child_process.h"
#include "convert/conversion_state.h"
#include "convert/ghostscript.h"
#include "convert/handoff.h"
#include "convert/printer_setup.h"
#include "platform/diagnostic_log.h"
#include "convert/word_client.h"
#include "settings/application_settings.h"
#include "ui/select_folder_dialog.h"
#include "ui/window_services.h"

namespace veltrane::ui {
namespace fs = std::filesystem;

namespace {

settings::ApplicationSettings& Settings() {
  settings::ApplicationSettings* s = settings::CurrentSettings();
  if (!s) throw std::logic_error("the settings are not loaded");
  return *s;
}

// The batch conversion of one document for the hot folder: print, then the output settings.
class HotFileFromProgram : public hotdir::HotFileConverter {
 public:
  bool ConvertFile(const fs::path& document, const fs::path& output, const std::atomic<bool>& cancel,
                   std::string* reason) override {
    if (!converter_) {
      converter_ = std::make_unique<app::ProgramDocumentConverter>(Settings());
      converter_->Prepare();
    }
    return converter_->Convert(fs::absolute(document), output, cancel, reason) &&
           converter_->PostProcess(output, true, reason);
  }
  void Finish() override {
    if (converter_) converter_->Finish();
  }

 private:
  std::unique_ptr<app::ProgramDocumentConverter> converter_;
};

class ProgramWindowServices : public TWindowServices {
 public:
  std::unique_ptr<app::DocumentConverter> CreateConverter() override {
    auto converter = std::make_unique<app::ProgramDocumentConverter>(Settings());
    converter->Prepare();
    return converter;
  }
  std::unique_ptr<hotdir::HotFileConverter> CreateHotFileConverter() override {
    return std::make_unique<HotFileFromProgram>();
  }
  bool GhostscriptFound() override { return !convert::FindGhostscript().empty(); }
  bool PrepareHandOff(QWidget* parent) override {
    if (!PrepareHandOffFolderWithPicker(parent)) return false;
    platform::WriteDiagnosticLog("Veltrane0: CreatetmpFolder OK ");
    platform::WriteDiagnosticLog("Veltrane0: G_Logdir:  " + convert::HandOffFolder);
    return true;
  }
  bool InstallPrinterIfMissing() override {
    if (convert::InstallPrinterIfMissing()) return true;
    platform::WriteDiagnosticLog("Veltrane1: KORA WRITER Print OK ");
    try {
      convert::RememberDefaultPrinter();
    } catch (...) {
    }
    platform::WriteDiagnosticLog("Veltrane:-2: SetDefaultPrinter OK ");
    return false;
  }
  bool TakeBackHandOffFolder(std::string* other) override {
    if (!convert::OtherClientHoldsFolder(other)) return false;
    convert::PrepareHandOffFolder();
    return true;
  }
  void EndConverters() override {
    convert::EndWordObject();
    convert::EndConverterProcesses();
  }
};

}  // namespace

std::unique_ptr<TWindowServices> MakeProgramWindowServices() { return std::make_unique<ProgramWindowServices>(); }

}  // namespace veltrane::ui
