#pragma once
// The four application-wide settings objects. The program creates one ApplicationSettings at
// start, before any window: each object gets its defaults, the settings key, and what the
// registry holds. Destroying it saves each object (the security set last, so that its copy of
// the two values it shares with the watermark settings wins).

#include "settings/app_settings.h"
#include "settings/merge_setting.h"
#include "settings/security_set.h"
#include "settings/watermark_settings.h"

namespace veltrane::settings {

enum class SettingsAccess { ReadWrite, ReadOnly };

class ApplicationSettings {
 public:
  // ReadOnly: for tool runs that only use the settings; the registry files stay untouched.
  explicit ApplicationSettings(SettingsAccess access = SettingsAccess::ReadWrite);
  // A private copy of `source` for one job: not the current instance, and never loaded from
  // or saved to the registry.
  struct Copy {};
  ApplicationSettings(const ApplicationSettings& source, Copy);
  ~ApplicationSettings();
  ApplicationSettings(const ApplicationSettings&) = delete;
  ApplicationSettings& operator=(const ApplicationSettings&) = delete;

  // Destroyed in reverse order: watermark, app, merge, security.
  TSecuritySet security;
  TMergeSetting merge;
  TAPPSettings app;
  TpdfWatermarkSettings watermark;
};

// The instance the program created; nullptr before start-up and after the end.
ApplicationSettings* CurrentSettings();

}  // namespace veltrane::settings
