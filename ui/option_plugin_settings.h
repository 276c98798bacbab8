#pragma once
// "veltrane plugin_settings": the options dialog as the only window, until it is closed.

namespace veltrane::ui {

// Uses the running application object when there is one, else creates it from the arguments.
// Needs the settings loaded (settings::CurrentSettings()); returns the exit code, 0.
int RunPluginSettings(int& argc, char** argv);

}  // namespace veltrane::ui
