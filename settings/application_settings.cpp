/*
 * Builds the program-wide settings set. The registry-backed constructor loads all four objects and
 * publishes itself as current, and the copy constructor makes a detached duplicate that never
 * persists. The destructor withdraws the current pointer before the members are destroyed.
 */
#include "settings/application_settings.h"

#include <atomic>

namespace veltrane::settings {

namespace {
std::atomic<ApplicationSettings*> g_current{nullptr};
}

ApplicationSettings::ApplicationSettings(SettingsAccess access) {
  for (TBaseSettings* s : {static_cast<TBaseSettings*>(&security), static_cast<TBaseSettings*>(&merge),
                           static_cast<TBaseSettings*>(&app), static_cast<TBaseSettings*>(&watermark)}) {
    s->RegistryKey = kSettingsKey;
    s->ReadOnly = access == SettingsAccess::ReadOnly;
    s->LoadFromRegistry();
  }
  g_current = this;
}

ApplicationSettings::ApplicationSettings(const ApplicationSettings& source, Copy) {
  security.Assign(source.security);
  merge.Assign(source.merge);
  app.Assign(source.app);
  watermark.Assign(source.watermark);
  // Assign also copies RegistryKey, so the key is cleared and ReadOnly set afterwards; without
  // this the copy's destructors would save its job values over the stored ones.
  for (TBaseSettings* s : {static_cast<TBaseSettings*>(&security), static_cast<TBaseSettings*>(&merge),
                           static_cast<TBaseSettings*>(&app), static_cast<TBaseSettings*>(&watermark)}) {
    s->RegistryKey.clear();
    s->ReadOnly = true;
  }
}

ApplicationSettings::~ApplicationSettings() {
  ApplicationSettings* self = this;
  // The pointer is cleared only while it still names this instance, so destroying another instance
  // leaves a newer current one in place.
  g_current.compare_exchange_strong(self, nullptr);
}

ApplicationSettings* CurrentSettings() { return g_current; }

}  // namespace veltrane::settings
