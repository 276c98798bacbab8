/*
 * Starts the Qt application, records the program folder in the settings, refuses to run without
 * Ghostscript, then either converts a single document or shows the main window and enters the
 * event loop.
 */
#include "ui/run_windows.h"

#include <QApplication>
#include <QMessageBox>
#include <clocale>

#include "platform/locations.h"
#include "settings/application_settings.h"
#include "ui/language_adapter.h"
#include "ui/main_window.h"
#include "ui/one_argument_launch.h"
#include "ui/select_folder_dialog.h"
#include "ui/shell_open.h"

namespace veltrane::ui {

int RunWindows(int& argc, char** argv, const std::vector<std::string>& args) {
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");  // numbers in files keep their point
  QApplication::setApplicationName(QStringLiteral("Veltrane"));

  settings::ApplicationSettings* settings = settings::CurrentSettings();
  if (settings) {
    std::string folder = platform::ProgramFolder().string();
    // A non-empty stored path always ends in a slash, e.g. /opt/app becomes /opt/app/.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    settings->security.hAppPath = folder;
    settings->security.SaveToRegistry();
  }

  std::unique_ptr<TWindowServices> services = MakeProgramWindowServices();
  if (!services->GhostscriptFound()) {
    // Ok opens the Ghostscript page on the desktop; either answer exits with code 1.
    if (QMessageBox::question(nullptr, QStringLiteral("Veltrane"), LangText(90), QMessageBox::Ok | QMessageBox::Cancel) ==
        QMessageBox::Ok)
      OpenWithDesktop(QString::fromLatin1(kGhostscriptPage));
    return 1;
  }

  if (IsOneArgumentLaunch(args)) {
    // Declining the hand-off folder picker ends quietly with exit code 0.
    if (!PrepareHandOffFolderWithPicker(nullptr)) return 0;
    return RunOneArgumentLaunch(QString::fromStdString(args[0]), ProgramOneArgumentLaunch());
  }

  TfrmMain window(*services, settings ? settings->security.hAutoRuntype : 0);
  window.show();
  // When the window reports Abandoned after being shown, the program exits with 0 without entering
  // the event loop.
  if (window.Abandoned()) return 0;
  return QApplication::exec();
}

}  // namespace veltrane::ui
