#pragma once
// The hot-folder panel: the three folders with their browse and open buttons, the two options,
// start and stop, and the way back to the batch panel. The service converts on its own worker;
// stopping waits for the file in progress on a helper thread, so the window stays responsive.

#include <QWidget>
#include <atomic>
#include <memory>
#include <thread>

#include "hotdir/hot_folder_service.h"
#include "ui/window_services.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace veltrane::ui {

class THotFolderPanel : public QWidget {
  Q_OBJECT
 public:
  THotFolderPanel(QWidget* parent, TWindowServices& services);
  ~THotFolderPanel() override;

  // Folder browsers, replaced by tests; empty on Cancel.
  std::function<QString(const QString& title, const QString& start)> choose_folder;

  void LoadFromSettings();
  void SaveToSettings();
  // Checks the folders (a warning and the focus on the first one that does not fit) and starts.
  bool StartService();
  // Stops watching; `cancel_current` also stops the file in progress. `done` runs on the GUI
  // thread once the service has stopped.
  void StopService(bool cancel_current, std::function<void()> done = {});
  bool Running() const;
  bool Stopping() const { return stopper_.joinable(); }
  void BrowseInput();
  void BrowseOutput();
  void BrowseLog();

  QLineEdit* edtInDir;
  QLineEdit* edtOutDir;
  QLineEdit* edtLogDir;
  QPushButton* btnBrowseIn;
  QPushButton* btnBrowseOut;
  QPushButton* btnBrowseLog;
  QPushButton* btnOpenIn;
  QPushButton* btnOpenOut;
  QPushButton* btnOpenLog;
  QCheckBox* cbIncludeSub;
  QCheckBox* cbDeleteSource;
  QToolButton* btnStart;
  QToolButton* btnStop;
  QPushButton* btnReturn;
  QPushButton* btnSettings;
  QPushButton* btnMinimize;

 signals:
  void StatusText(int panel, const QString& text);
  void MainProgress(int value, int maximum);
  void ReturnRequested();
  void OptionsRequested(int tab);
  void MinimizeRequested();

 private:
  class ReportingConverter;
  void SetRunningState(bool running);
  void Warn(const QString& text, QLineEdit* focus);

  TWindowServices& services_;
  std::unique_ptr<ReportingConverter> converter_;
  std::unique_ptr<hotdir::HotFolderService> service_;
  std::thread stopper_;
};

}  // namespace veltrane::ui
