#pragma once
// The batch panel of the main window: the job list with its buttons, menus and drag and drop,
// the output-settings row, the buttons that start a run, and the run itself (driven through
// TBatchRunController, so the GUI thread never converts). File dialogs go through the `choose`
// functions, which tests replace.

#include <QList>
#include <QUrl>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "app/job_list.h"
#include "ui/batch_run_controller.h"
#include "ui/select_dir_dialog.h"

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class QToolButton;
class QTreeView;

namespace veltrane::ui {

class TFrameNPagesLayout;
class TJobTableModel;
class TOutputMarksRow;
class TfrmAddDirProgressing;

class TBatchPanel : public QWidget {
  Q_OBJECT
 public:
  TBatchPanel(QWidget* parent, TWindowServices& services);
  ~TBatchPanel() override;

  // The dialogs; each returns empty (or nothing) on Cancel.
  struct Choosers {
    std::function<QStringList(const QString& start_folder)> documents;
    std::function<std::optional<FolderChoice>(const FolderChoice& last)> folder_to_scan;
    std::function<QString(const QString& start_folder)> output_folder;
    std::function<QString(const QString& proposed)> merge_target;
    std::function<QString()> list_to_import;
    std::function<QString()> list_to_export;
    std::function<QString()> log_to_save;
  } choose;

  app::JobList& List() { return list_; }
  TJobTableModel* Model() { return model_; }
  // A run or a long folder scan shows the progress window.
  bool ProgressVisible() const;
  bool RunActive() const { return run_.Active(); }
  TfrmAddDirProgressing* ProgressWindow() { return progress_; }
  TBatchRunController& Run() { return run_; }
  TOutputMarksRow* Marks() { return marks_; }

  // Operations of the list (the buttons and menus call these).
  void AddDocuments();
  void AddFolder();
  void AddPaths(const std::vector<std::string>& paths, bool remove_duplicates);
  void AddSamples();
  // Files and folders dropped from a file manager.
  void DropUrls(const QList<QUrl>& urls);
  void RemoveSelected();
  void ClearList();
  void RemoveFailed();
  void RemoveSucceeded();
  void OpenSelected();
  void ImportList();
  void ExportList();
  void SaveLog();
  // Scans on a worker thread; the progress window comes after a second. `done` runs afterwards.
  void ScanFolderAsync(const FolderChoice& choice, bool remove_duplicates);
  bool ScanActive() const { return scan_thread_.joinable(); }
  // Runs.
  void ConvertAndSaveAs();
  void ConvertAndMerge();
  void CancelRun();
  // Rules 1 and 3 of the once-a-second housekeeping, and the buttons' enabling.
  void Housekeeping();
  void RefreshButtons();
  void HideDropDowns();
  // The window closes once the run has ended: no end-of-run question then.
  void SetClosing(bool closing) { closing_run_ = closing; }

  TFrameNPagesLayout* LayoutPicker() { return layoutPicker_; }

  QTreeView* lvFiles;
  QLabel* lblEmptyHint;
  QLabel* lblDemo;
  QPushButton* btnAdd;
  QToolButton* btnListFile;
  QPushButton* btnAddFolder;
  QPushButton* btnRemove;
  QPushButton* btnClear;
  QPushButton* btnAbout;
  QPushButton* btnHelp;
  QPushButton* btnSettings;
  QPushButton* btnHotDirMode;
  QToolButton* btnLayoutDrop;
  QLabel* imgLayout;
  QPushButton* sbtConvertAs;
  QToolButton* btnMergeDrop;
  QAction* actOpen;
  QAction* actAdd;
  QAction* actAddFolder;
  QAction* actRemove;
  QAction* actClear;
  QAction* actRemoveFailed;
  QAction* actRemoveSucceeded;
  QAction* actSaveLog;
  QAction* actImport;
  QAction* actExport;
  QAction* actMerge;
  QMenu* pmList;

 signals:
  void StatusText(int panel, const QString& text);
  void MainProgress(int value, int maximum);
  void ProgressShown(bool shown);
  void HotDirModeRequested();
  void OptionsRequested(int tab);
  void AboutRequested();
  void RunEnded();

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildWidgets();
  void BuildMenus();
  void ConnectRun();
  void StartRun(app::BatchOptions options, const QString& folder_for_question);
  void SetRunControlsEnabled(bool enabled);
  void ShowProgress(bool shown);
  void SelectionFeedback();
  void PlaceEmptyHint();
  void ScanTick();
  void ScanDone(std::vector<app::Job> rows, bool remove_duplicates);
  std::vector<std::size_t> SelectedRows() const;

  TWindowServices& services_;
  app::JobList list_;
  TJobTableModel* model_;
  TOutputMarksRow* marks_;
  TfrmAddDirProgressing* progress_;
  TFrameNPagesLayout* layoutPicker_ = nullptr;
  TBatchRunController run_;
  QString run_folder_;  // what the end-of-run question opens
  bool closing_run_ = false;
  FolderChoice last_scan_;

  // The folder scan's worker and what the GUI thread reads of it.
  std::thread scan_thread_;
  std::atomic<bool> scan_cancel_{false};
  std::mutex scan_mutex_;
  std::string scan_current_;
  QTimer* scan_timer_;
  qint64 scan_started_ms_ = 0;
};

}  // namespace veltrane::ui
