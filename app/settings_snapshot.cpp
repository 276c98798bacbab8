#include "app/settings_snapshot.h"

#include <limits>

namespace veltrane::app {

std::unique_lock<std::mutex> LockSettingsForChange() {
  static std::mutex settings_mutex;
  return std::unique_lock<std::mutex>(settings_mutex);
}

SettingsSnapshot::SettingsSnapshot(const settings::ApplicationSettings& live, std::unique_lock<std::mutex>)
    : settings(live, settings::ApplicationSettings::Copy{}) {
  // Derived anew for each job, so a magnification chosen since the last job applies.
  settings.merge.olOpenZoomValue = std::numeric_limits<int32_t>::max();
  output.emplace();
  output->Load();
}

}  // namespace veltrane::app
