#pragma once
// The main window `TfrmMain`: the top band, the mode area (chooser, batch panel, hot-folder
// panel), the status bar with the main progress bar, the notification-area icon and the close
// questions. It holds no conversion logic: the panels drive the job list, the batch run and the
// hot-folder service.

#include <QMainWindow>
#include <QPointer>
#include <memory>
#include <string>
#include <thread>

#include "ui/window_services.h"

class QButtonGroup;
class QLabel;
class QProgressBar;
class QRadioButton;
class QStackedWidget;
class QSystemTrayIcon;
class QTimer;
class QMenu;

namespace veltrane::ui {

class TBatchPanel;
class THotFolderPanel;

enum class MainMode { Chooser, Batch, HotDir };

class TfrmMain : public QMainWindow {
  Q_OBJECT
 public:
  // `auto_run_type` is hAutoRuntype: 0 the chooser, 1 the batch panel, 2 the hot-folder panel
  // with the service started shortly after the first show.
  TfrmMain(TWindowServices& services, int auto_run_type);
  ~TfrmMain() override;

  MainMode Mode() const;
  void Next();               // "&Next >"
  void ShowHotDirMode();     // "Hot Directories &Mode"
  void ReturnToBatchMode();  // "&Return to Batch Mode"
  void OpenOptions(int tab);
  void MinimizeToTray();
  void RestoreFromTray();
  void Housekeeping();
  // The hot-folder start that hAutoRuntype 2 asks for (after the first show).
  static constexpr int kAutoStartDelayMs = 500;

  TBatchPanel* Batch() { return batch_; }
  THotFolderPanel* HotDir() { return hot_; }
  QLabel* StatusPanel(int i) { return status_[i]; }
  QProgressBar* MainProgressBar() { return mainProgress_; }
  QSystemTrayIcon* Tray() { return tray_; }
  QWidget* TitlePanel() { return pnlTitle_; }
  // Set when the show handler found no hand-off folder and the user cancelled the drive picker,
  // or when the printer has just been installed (the program then ends).
  bool Abandoned() const { return abandoned_; }
  // The first show's printer check has answered.
  bool PrinterChecked() const { return printer_checked_; }

  QRadioButton* rbBatch;
  QRadioButton* rbHotDir;
  QLabel* lblTitle;
  QLabel* lblDescription;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QWidget* BuildTopBand();
  QWidget* BuildChooser();
  void BuildStatusBar();
  void BuildTray();
  void SetStatus(int panel, const QString& text);
  void SetMainProgress(int value, int maximum);
  void CloseAfterRun();
  void ApplyLanguage();
  void OnPrinterChecked(bool installed, const std::string& error);

  TWindowServices& services_;
  QStackedWidget* modes_;
  QWidget* chooser_;
  TBatchPanel* batch_;
  THotFolderPanel* hot_;
  QWidget* pnlTitle_;
  QLabel* status_[4];
  QProgressBar* mainProgress_;
  QTimer* housekeeping_;
  QSystemTrayIcon* tray_ = nullptr;
  QMenu* trayMenu_ = nullptr;
  int auto_run_type_;
  bool shown_once_ = false;
  bool closing_ = false;       // a close question was answered OK; closing after the run
  bool may_close_ = false;
  bool abandoned_ = false;
  std::thread printer_check_;
  bool printer_checked_ = false;
};

}  // namespace veltrane::ui
