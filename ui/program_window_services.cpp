/*
 * Supplies the window layer's TWindowServices from the conversion code: converters built on the
 * current settings, the Ghostscript check, hand-off folder preparation, printer installation and
 * ending the converters. MakeProgramWindowServices is the only entry point; methods that need
 * settings throw std::logic_error when none are loaded.
 */
#include <atomic>
#include <mutex>

#include "app/program_document_converter.h"
#include "app/program_hot_file_converter.h"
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

class ProgramWindowServices : public TWindowServices {
 public:
  std::unique_ptr<app::DocumentConverter> CreateConverter() override {
    auto converter = std::make_unique<app::ProgramDocumentConverter>(Settings());
    // The document converter is prepared before it is handed out; the hot file converter is
    // returned as built.
    converter->Prepare();
    return converter;
  }
  std::unique_ptr<hotdir::HotFileConverter> CreateHotFileConverter() override {
    return std::make_unique<app::ProgramHotFileConverter>(Settings());
  }
  // Found means FindGhostscript returned a non-empty path.
  bool GhostscriptFound() override { return !convert::FindGhostscript().empty(); }
  bool PrepareHandOff(QWidget* parent) override {
    if (!PrepareHandOffFolderWithPicker(parent)) return false;
    // These log lines are written only once the folder is ready, either prepared directly or
    // chosen in the picker.
    platform::WriteDiagnosticLog("Veltrane0: CreatetmpFolder OK ");
    platform::WriteDiagnosticLog("Veltrane0: G_Logdir:  " + convert::HandOffFolder);
    return true;
  }
  bool InstallPrinterIfMissing() override {
    // True when convert::InstallPrinterIfMissing returns true; otherwise it logs, tries to
    // remember the default printer with any exception swallowed, and returns false.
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
    // False when no other client holds the folder; otherwise the hand-off folder is prepared again
    // and true is reported.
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
