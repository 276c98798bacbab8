#include "app/program_hot_file_converter.h"

#include "app/settings_snapshot.h"
#include "convert/word_object.h"

namespace veltrane::app {
namespace fs = std::filesystem;

void ProgramHotFileConverter::Prepare(const std::string& own_handoff) {
  if (converter_) return;
  auto converter = std::make_unique<ProgramDocumentConverter>(live_);
  converter->Prepare();
  if (!own_handoff.empty()) converter->UseOwnHandOffFolder(own_handoff);
  converter_ = std::move(converter);
}

void ProgramHotFileConverter::WarmUp() {
  Prepare();
  convert::WordOptions options;
  {
    auto lock = LockSettingsForChange();  // the window's options dialog may be storing
    options = convert::WordOptionsFrom(live_.security);
  }
  // Handed back when it goes, and kept for the first file.
  convert::TWordObject word(options);
  word.WarmUp();
}

bool ProgramHotFileConverter::ConvertFile(const fs::path& document, const fs::path& output,
                                          const std::atomic<bool>& cancel, std::string* reason) {
  Prepare();
  converter_->TakeSettingsSnapshot();  // options confirmed meanwhile reach this file
  return converter_->Convert(fs::absolute(document), output, cancel, reason) &&
         converter_->PostProcess(output, true, reason);
}

void ProgramHotFileConverter::Finish() {
  if (converter_) converter_->Finish();
}

}  // namespace veltrane::app
