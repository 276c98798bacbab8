// Adding a folder's documents: the scan runs on a worker thread; the GUI thread looks at it ten
// times a second and shows the progress window once it has taken a second.
#include <QDateTime>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "app/batch_command_line.h"
#include "app/command_line.h"
#include "app/folder_scan.h"
#include "ui/batch_panel.h"
#include "ui/job_table_model.h"
#include "ui/language_adapter.h"
#include "ui/progress_window.h"

namespace veltrane::ui {

void TBatchPanel::ScanFolderAsync(const FolderChoice& choice, bool remove_duplicates) {
  if (scan_thread_.joinable()) return;
  scan_cancel_ = false;
  scan_started_ms_ = QDateTime::currentMSecsSinceEpoch();
  {
    std::lock_guard lock(scan_mutex_);
    scan_current_.clear();
  }
  SetRunControlsEnabled(false);
  scan_timer_->start();
  scan_thread_ = std::thread([this, folder = choice.folder.toStdString(), filter = choice.filter.toStdString(),
                              subfolders = choice.subfolders, remove_duplicates] {
    const std::vector<std::string> paths =
        app::ScanFolder(folder, filter, subfolders, &scan_cancel_, [this](const std::string& p) {
          std::lock_guard lock(scan_mutex_);
          scan_current_ = p;
        });
    // The rows are made here too: reading each file's size and time is the slow part.
    std::vector<app::Job> rows;
    rows.reserve(paths.size());
    for (const std::string& p : paths) {
      if (scan_cancel_) break;
      if (auto job = app::MakeJob(p)) rows.push_back(std::move(*job));
    }
    QMetaObject::invokeMethod(
        this, [this, found = std::move(rows), remove_duplicates]() mutable { ScanDone(std::move(found), remove_duplicates); },
        Qt::QueuedConnection);
  });
}

void TBatchPanel::ScanTick() {
  if (QDateTime::currentMSecsSinceEpoch() - scan_started_ms_ < 1000) return;
  if (!progress_->isVisible()) {
    progress_->setWindowTitle(property("ScanCaption").toString());
    progress_->SetCounterText(QString());
    progress_->SetProgress(0, 0);
    ShowProgress(true);
  }
  std::string current;
  {
    std::lock_guard lock(scan_mutex_);
    current = scan_current_;
  }
  progress_->SetFileText(QString::fromStdString(current));
}

void TBatchPanel::ScanDone(std::vector<app::Job> rows, bool remove_duplicates) {
  scan_thread_.join();
  scan_timer_->stop();
  if (progress_->isVisible()) progress_->SetFileText(LangText(81));
  model_->Change([&](app::JobList& list) {
    list.AddRows(std::move(rows));
    if (remove_duplicates) list.RemoveDuplicates();
  });
  if (progress_->isVisible()) ShowProgress(false);
  SetRunControlsEnabled(true);
  RefreshButtons();
}

void TBatchPanel::dropEvent(QDropEvent* event) {
  if (ProgressVisible() || ScanActive()) return;
  event->acceptProposedAction();
  DropUrls(event->mimeData()->urls());
}

void TBatchPanel::DropUrls(const QList<QUrl>& urls) {
  if (ProgressVisible() || ScanActive()) return;
  std::vector<std::string> files;
  std::vector<QString> folders;
  for (const QUrl& url : urls) {
    if (!url.isLocalFile()) continue;
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    if (info.isDir()) folders.push_back(path);
    else if (info.isFile() && app::IsSupportedDocument(path.toStdString())) files.push_back(path.toStdString());
  }
  // A dropped file is listed as often as it is dropped.
  if (!files.empty()) AddPaths(files, false);
  // A dropped folder brings its documents and those of its subfolders (one folder at a time).
  if (!folders.empty())
    ScanFolderAsync({folders.front(), QString::fromLatin1(app::kDefaultFilter), true}, false);
}

}  // namespace veltrane::ui
