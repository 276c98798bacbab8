#pragma once
// The settings one job works with, copied when it starts: options confirmed in the options
// dialog while a batch run or the hot folder converts reach the next job, never the one running.
//
//   auto lock = LockSettingsForChange();   // the options dialog, while it stores
//   SettingsSnapshot snapshot(*settings::CurrentSettings());
//   RunOutputPipeline(snapshot.output, snapshot.settings, ...);

#include <memory>
#include <mutex>
#include <optional>

#include "app/output_settings.h"
#include "settings/application_settings.h"

namespace veltrane::app {

// Held while the program's settings objects, registry groups and watermark files are changed
// together, and while a snapshot copies them, so that no job sees half of a change.
std::unique_lock<std::mutex> LockSettingsForChange();

struct SettingsSnapshot {
  // Copies the settings objects and loads the output settings as they are stored now.
  explicit SettingsSnapshot(const settings::ApplicationSettings& live)
      : SettingsSnapshot(live, LockSettingsForChange()) {}

  settings::ApplicationSettings settings;
  std::optional<OutputSettings> output;

 private:
  SettingsSnapshot(const settings::ApplicationSettings& live, std::unique_lock<std::mutex> lock);
};

}  // namespace veltrane::app
