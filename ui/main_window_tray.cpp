// Minimising to the notification area. Only where the desktop has one: otherwise minimising
// leaves the window on the taskbar, so it is never out of reach.
#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindowStateChangeEvent>

#include "ui/app_icons.h"
#include "ui/main_window.h"
#include "ui/shell_open.h"

namespace veltrane::ui {

// The menu exists either way, so that the language file reaches it before a tray appears.
void TfrmMain::BuildTray() {
  trayMenu_ = new QMenu(this);
  trayMenu_->setObjectName(QStringLiteral("pmTray"));
  QAction* show = trayMenu_->addAction(QStringLiteral("&Show"));
  show->setObjectName(QStringLiteral("actTrayShow"));
  trayMenu_->setDefaultAction(show);
  QAction* settings = trayMenu_->addAction(QStringLiteral("&Settings..."));
  settings->setObjectName(QStringLiteral("actTraySettings"));
  QAction* about = trayMenu_->addAction(QStringLiteral("&About..."));
  about->setObjectName(QStringLiteral("actTrayAbout"));
  trayMenu_->addSeparator();
  QAction* quit = trayMenu_->addAction(QStringLiteral("&Close"));
  quit->setObjectName(QStringLiteral("actTrayClose"));
  connect(show, &QAction::triggered, this, &TfrmMain::RestoreFromTray);
  connect(settings, &QAction::triggered, this, [this] { OpenOptions(-1); });
  connect(about, &QAction::triggered, this, [] { OpenWithDesktop(QString::fromLatin1(kProjectPage)); });
  connect(quit, &QAction::triggered, this, [this] {
    RestoreFromTray();  // the close questions need the window
    close();
  });
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
  tray_ = new QSystemTrayIcon(ProgramIcon(), this);
  tray_->setObjectName(QStringLiteral("trayIcon"));
  tray_->setToolTip(QStringLiteral("Veltrane"));
  tray_->setContextMenu(trayMenu_);
  connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
      if (isVisible()) MinimizeToTray();
      else RestoreFromTray();
    }
  });
}

void TfrmMain::MinimizeToTray() {
  if (!tray_) {
    showMinimized();
    return;
  }
  tray_->show();
  hide();
}

void TfrmMain::RestoreFromTray() {
  showNormal();
  raise();
  activateWindow();
  if (tray_) tray_->hide();
}

void TfrmMain::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange || !tray_) return;
  // Hiding inside the state change confuses some window managers: after it.
  if (isMinimized()) QTimer::singleShot(0, this, [this] {
      if (isMinimized()) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
        MinimizeToTray();
      }
    });
}

}  // namespace veltrane::ui
