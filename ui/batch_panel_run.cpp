// Runs from the batch panel: the choice of the output, the progress window, the rows updated
// from the run's reports and the end-of-run question.
#include <QDir>
#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

#include "app/command_line.h"
#include "settings/application_settings.h"
#include "ui/batch_panel.h"
#include "ui/job_table_model.h"
#include "ui/language_adapter.h"
#include "ui/progress_window.h"
#include "ui/shell_open.h"

namespace veltrane::ui {

namespace {

// Fills %1, %2 and %3 in order: the language text, then the position and the count. For example,
// position 3 of 10 gives "<text> (3/10)".
QString Counter(int position, std::size_t count) {
  return QStringLiteral("%1 (%2/%3)").arg(LangText(126)).arg(position).arg(count);
}

// The folder to preselect: the last output, or the folder of the last merged file.
QString LastOutputFolder() {
  // With no current settings or an empty stored path the chooser gets an empty start. A stored
  // folder is returned as it is. A stored file path, such as a merge target, gives the folder that
  // holds it.
  const settings::ApplicationSettings* s = settings::CurrentSettings();
  if (!s || s->security.hSaveallpdfpath.empty()) return {};
  const QFileInfo info(QString::fromStdString(s->security.hSaveallpdfpath));
  return info.isDir() ? info.absoluteFilePath() : info.absolutePath();
}

// Stores whatever the chooser returned: a folder for Save As, or a full file path for a merge,
// which LastOutputFolder later reduces to its folder. Without current settings nothing is kept.
void RememberOutput(const QString& path) {
  if (settings::ApplicationSettings* s = settings::CurrentSettings()) s->security.hSaveallpdfpath = path.toStdString();
}

}  // namespace

void TBatchPanel::ConnectRun() {
  // One cancel button serves two jobs. While a folder scan is active it only raises the scan's
  // flag. Otherwise it cancels the conversion run.
  connect(progress_, &TfrmAddDirProgressing::CancelClicked, this, [this] {
    if (ScanActive()) scan_cancel_ = true;
    else CancelRun();
  });
  connect(&run_, &TBatchRunController::JobStarted, this, [this](int row, const app::Job& job) {
    model_->UpdateRow(static_cast<std::size_t>(row), job);
    // Rows are 0-based, so the counter shows row + 1. MainProgress gets the last index as its
    // maximum: with 5 jobs, row 2 reports (2, 4).
    progress_->SetCounterText(Counter(row + 1, list_.size()) + QStringLiteral("- ") + QString::fromStdString(job.Caption));
    progress_->SetFileText(QString::fromStdString(job.JobPath));
    emit MainProgress(row, static_cast<int>(list_.size()) - 1);
    emit StatusText(0, LangText(112));
    emit StatusText(1, QString::fromStdString(job.Caption));
  });
  connect(&run_, &TBatchRunController::JobFinished, this,
          [this](int row, const app::Job& job) { model_->UpdateRow(static_cast<std::size_t>(row), job); });
  connect(&run_, &TBatchRunController::Progress, this, [this](int done, int total) { progress_->SetProgress(done, total); });
  connect(&run_, &TBatchRunController::Finished, this, [this](const app::BatchSummary& summary, const app::JobList& rows) {
    // The run's final rows replace the panel's list as a whole, so the statuses the run set on its
    // copy reach the table.
    model_->Change([&](app::JobList& list) { list = rows; });
    ShowProgress(false);
    // Re-enables cancel for the next run, because CancelRun greys it out during a cancellation.
    progress_->EnableCancel(true);
    emit MainProgress(0, 0);
    SetRunControlsEnabled(true);
    emit StatusText(0, QString());
    emit StatusText(1, QString());
    RefreshButtons();
    emit RunEnded();
    // A run error hides any merge warning. A merge error is shown only when the run was not
    // cancelled, with merge_inputs_kept added on a new line when it is not empty.
    if (!summary.run_error.empty())
      QMessageBox::warning(this, LangText(130), QString::fromStdString(summary.run_error));
    else if (!summary.merge_error.empty() && !summary.cancelled)
      QMessageBox::warning(this, LangText(130),
                           QString::fromStdString(summary.merge_error) +
                               (summary.merge_inputs_kept.empty()
                                    ? QString()
                                    : QStringLiteral("\n") + QString::fromStdString(summary.merge_inputs_kept)));
    const bool any_converted = summary.converted > 0;
    // The open-folder question is asked only without a run error, and only if the run finished or
    // converted at least one document before it was cancelled. It is never asked while
    // closing_run_ is set. Ok opens run_folder_, saved in StartRun.
    if (summary.run_error.empty() && (!summary.cancelled || any_converted) && !closing_run_) {
      if (QMessageBox::question(this, LangText(130), LangText(129), QMessageBox::Ok | QMessageBox::Cancel) ==
          QMessageBox::Ok)
        OpenWithDesktop(run_folder_);
    }
  });
}

void TBatchPanel::ShowProgress(bool shown) {
  // Returns early when the visibility already matches, so ProgressShown is emitted only on a real
  // change.
  if (shown == progress_->isVisible()) return;
  if (shown) {
    // adjustSize runs before centring, so rect() reflects the current texts. The window is then
    // centred on the top-level window's frame.
    progress_->adjustSize();
    const QRect frame = window()->frameGeometry();
    progress_->move(frame.center() - progress_->rect().center());
    progress_->show();
  } else {
    progress_->hide();
  }
  emit ProgressShown(shown);
}

void TBatchPanel::SetRunControlsEnabled(bool enabled) {
  // Disables everything that could change the list or start another run, including drops, for as
  // long as a run or scan is active.
  for (QWidget* w : std::initializer_list<QWidget*>{sbtConvertAs, btnAdd, btnAddFolder, btnListFile, btnRemove, btnClear, btnMergeDrop})
    w->setEnabled(enabled);
  for (QAction* a : {actOpen, actAdd, actAddFolder, actRemove, actClear}) a->setEnabled(enabled);
  lblEmptyHint->setEnabled(enabled);
  lblDemo->setEnabled(enabled);
  setAcceptDrops(enabled);
}

void TBatchPanel::ConvertAndSaveAs() {
  // Does nothing with an empty list or while the progress window or a scan is busy. A cancelled
  // folder dialog returns empty and leaves the settings untouched.
  if (list_.empty() || ProgressVisible() || ScanActive()) return;
  const QString folder = choose.output_folder(LastOutputFolder());
  if (folder.isEmpty()) return;
  RememberOutput(folder);
  app::BatchOptions options;
  options.output_folder = folder.toStdString();
  StartRun(options, folder);
}

void TBatchPanel::ConvertAndMerge() {
  // A merge needs at least two rows. The proposed name is the first row's file name without its
  // last suffix: "/a/report.v2.docx" gives "report.v2". It is placed in the last output folder
  // when one is known.
  if (list_.size() < 2 || ProgressVisible() || ScanActive()) return;
  HideDropDowns();
  const QString first = QFileInfo(QString::fromStdString(list_.Row(0).JobPath)).completeBaseName();
  const QString start = LastOutputFolder();
  const QString target = choose.merge_target(start.isEmpty() ? first : QDir(start).filePath(first));
  if (target.isEmpty()) return;
  RememberOutput(target);
  app::BatchOptions options;
  // Converted files go to the merge target's folder, and the end-of-run question opens that folder
  // too.
  options.output_folder = QFileInfo(target).absolutePath().toStdString();
  options.merge_target = target.toStdString();
  StartRun(options, QFileInfo(target).absolutePath());
}

void TBatchPanel::StartRun(app::BatchOptions options, const QString& folder_for_question) {
  // Another product of the printer's maker may hold the hand-off folder: it is taken back and
  // the run waits for the next press.
  std::string other;
  if (services_.TakeBackHandOffFolder(&other)) {
    QMessageBox::information(this, property("OtherProductCaption").toString(), LangText(79) + QString::fromStdString(other));
    return;
  }
  run_folder_ = folder_for_question;
  // The rows show the run's start: icon by kind, no status (the run does the same to its copy).
  model_->Change([](app::JobList& list) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      app::Job& job = list.Row(i);
      job.Icon = app::IsSupportedDocument(job.JobPath) ? app::IconForExtension(job.JobPath) : app::kIconTemplate;
      job.JobStatus.clear();
    }
  });
  progress_->setWindowTitle(LangText(125));
  progress_->SetFileText(LangText(124));
  // Until the first JobStarted, the counter reads count/count, for example "(4/4)".
  progress_->SetCounterText(Counter(static_cast<int>(list_.size()), list_.size()));
  progress_->SetProgress(0, static_cast<int>(list_.size()));
  progress_->EnableCancel(true);
  emit MainProgress(0, static_cast<int>(list_.size()) - 1);
  SetRunControlsEnabled(false);
  ShowProgress(true);
  RefreshButtons();
  // The controller converts its own copy of list_. The panel's rows change only through the queued
  // signals wired in ConnectRun.
  run_.Start(list_, std::move(options));
}

void TBatchPanel::CancelRun() {
  if (!run_.Active()) return;
  // Greying out the button keeps a second press from cancelling again. The Finished handler
  // enables it once the run has ended.
  progress_->EnableCancel(false);
  run_.Cancel();
}

}  // namespace veltrane::ui
