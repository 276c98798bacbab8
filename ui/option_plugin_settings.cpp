/*
 * Runs the options dialog on its own, creating the application object only when none exists, and
 * opens it on the properties page once the settings are loaded.
 */
#include "ui/option_plugin_settings.h"

#include <QApplication>

#include <clocale>
#include <iostream>
#include <optional>

#include "settings/application_settings.h"
#include "ui/option_dialog.h"

namespace veltrane::ui {

int RunPluginSettings(int& argc, char** argv) {
  // Lives until the function returns, so an application created here outlasts the dialog.
  std::optional<QApplication> app;
  if (!qApp) {
    app.emplace(argc, argv);
    std::setlocale(LC_NUMERIC, "C");  // numbers in files keep their point
  }
  settings::ApplicationSettings* settings = settings::CurrentSettings();
  if (!settings) {
    std::cerr << "veltrane: the settings are not loaded\n";
    return 1;
  }
  TfrmOption dialog(*settings);
  dialog.ShowOn(TfrmOption::kPropertiesPage);
  return 0;
}

}  // namespace veltrane::ui
