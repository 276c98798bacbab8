#include "ui/options_entry.h"

#include <QApplication>
#include <QPointer>

#include "settings/application_settings.h"
#include "ui/option_dialog.h"

namespace veltrane::ui {

void ShowOptionsDialog(QWidget* parent, int tab) {
  static QPointer<TfrmOption> dialog;
  settings::ApplicationSettings* settings = settings::CurrentSettings();
  if (!settings) return;
  if (!dialog) {
    dialog = new TfrmOption(*settings, parent ? parent->window() : nullptr);
    // Freed before the settings it edits, when the windows end.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, dialog, &QObject::deleteLater);
  }
  dialog->ShowOn(tab);
}

}  // namespace veltrane::ui
