// The program entry: everything but the windows lives in app/startup.cpp.
#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/batch_command_line.h"
#include "app/command_line_services.h"
#include "app/hotdir_command_line.h"
#include "app/startup.h"
#include "pdf/core/scratch_file.h"
#include "platform/atomic_temporaries.h"
#include "platform/termination.h"

#ifdef VELTRANE_WITH_UI
#include <QApplication>
#include <QMessageBox>
#include <QString>

#include "ui/option_plugin_settings.h"
#include "ui/run_windows.h"
#endif

namespace {

#ifdef VELTRANE_WITH_UI
// A message box only where someone can answer it; headless runs report on standard error.
bool CanShowWindows() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && (std::string(platform) == "offscreen" || std::string(platform) == "minimal")) return false;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  // The user's dates and texts, but numbers written to files always with a point.
  std::setlocale(LC_ALL, "");
  std::setlocale(LC_NUMERIC, "C");

  // Stopped by SIGINT or SIGTERM (Ctrl+C, `timeout`, a service manager): the word processor and
  // the converters it started end with it, and its temporary files go (the PDF engine's too).
  veltrane::pdf::SetScratchFileHooks({veltrane::platform::CreateAtomicTemporary, veltrane::platform::ForgetAtomicTemporary});
  veltrane::platform::InstallTerminationHandler();

  const std::vector<std::string> args(argv + 1, argv + argc);
  veltrane::app::StartupHooks hooks;
  hooks.convert_command_line = veltrane::app::RunCommandLineConversion;
  hooks.run_batch = veltrane::app::RunBatchCommandLine;
  hooks.run_hotdir = veltrane::app::RunHotDirCommandLine;
#ifdef VELTRANE_WITH_UI
  if (CanShowWindows()) {
    hooks.show_message = [&argc, argv](const std::string& text, const std::string& caption) {
      QApplication app(argc, argv);
      std::setlocale(LC_NUMERIC, "C");
      QMessageBox box(QMessageBox::Information, QString::fromUtf8(caption),
                      QString::fromUtf8(text).replace("\r\n", "\n"));
      box.exec();
    };
    hooks.run_options_dialog = [&argc, argv] { return veltrane::ui::RunPluginSettings(argc, argv); };
    hooks.run_windows = [&argc, argv](const std::vector<std::string>& window_args) {
      return veltrane::ui::RunWindows(argc, argv, window_args);
    };
  }
#endif
  return veltrane::app::RunProgram(args, hooks);
}
