#pragma once
// The document converter of runs without a window (the batch command line, the hot folder): the
// kept word processor, the virtual printer, the batch pipeline and the engine's file-list merge.
//
//   ProgramDocumentConverter converter(*settings::CurrentSettings());
//   converter.Prepare();                  // hand-off folder, printer; throws with the reason
//   BatchRun run(list, converter, observer, options);

#include <memory>

#include "app/document_converter.h"
#include "app/settings_snapshot.h"
#include "convert/conversion_state.h"

namespace veltrane::settings {
class ApplicationSettings;
}

namespace veltrane::app {

class ProgramDocumentConverter : public DocumentConverter {
 public:
  // Takes a snapshot of `live`: the run converts with the settings of its start.
  explicit ProgramDocumentConverter(const settings::ApplicationSettings& live);
  ~ProgramDocumentConverter() override;

  // A new snapshot of the settings, for a converter that lives longer than one job (the hot
  // folder takes one per file).
  void TakeSettingsSnapshot();

  // Before the first document: Ghostscript is there, the virtual printer is installed (installing
  // it when missing) and the hand-off folder is prepared. Throws std::runtime_error.
  void Prepare();
  // After Prepare, for conversions side by side: this converter's prints are answered in a
  // hand-off folder of its own, "<shared folder>/<name>/".
  void UseOwnHandOffFolder(const std::string& name);

  bool Convert(const std::filesystem::path& document, const std::filesystem::path& output,
               const std::atomic<bool>& cancel, std::string* reason) override;
  bool PostProcess(const std::filesystem::path& pdf, bool with_headings, std::string* reason) override;
  bool Merge(const std::vector<std::filesystem::path>& inputs, const std::filesystem::path& target,
             std::string* reason) override;
  void Finish() override;

 private:
  const settings::ApplicationSettings& live_;
  std::unique_ptr<SettingsSnapshot> snapshot_;
  std::filesystem::path config_folder_;  // line 4 of "config.dat" as last written
  convert::ConversionState state_;       // the document in flight: its answer and headings
};

}  // namespace veltrane::app
