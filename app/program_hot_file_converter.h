#pragma once
// The hot folder's conversion of one file with the program's converter, for the window's service
// and `veltrane --hotdir` alike: the batch run's conversion (print, then the output settings),
// each file with the settings as they stand when it is taken, and the word processor warmed up
// on the service's worker before the first file, so that file does not wait for a cold start.
//
//   ProgramHotFileConverter converter(*settings::CurrentSettings());
//   converter.Prepare();                   // optional: fails early, with the reason
//   hotdir::HotFolderService service(converter);

#include <memory>
#include <string>

#include "app/program_document_converter.h"
#include "hotdir/hot_folder_service.h"

namespace veltrane::app {

class ProgramHotFileConverter : public hotdir::HotFileConverter {
 public:
  explicit ProgramHotFileConverter(const settings::ApplicationSettings& live) : live_(live) {}

  // Hand-off folder and printer, once; with `own_handoff`, prints are answered in a hand-off
  // folder of that name (conversions side by side). Throws std::runtime_error.
  void Prepare(const std::string& own_handoff = {});
  void WarmUp() override;
  bool ConvertFile(const std::filesystem::path& document, const std::filesystem::path& output,
                   const std::atomic<bool>& cancel, std::string* reason) override;
  void Finish() override;

 private:
  const settings::ApplicationSettings& live_;
  std::unique_ptr<ProgramDocumentConverter> converter_;  // made by the first Prepare
};

}  // namespace veltrane::app
