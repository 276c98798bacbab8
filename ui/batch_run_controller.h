#pragma once
// A batch run for the window: the run converts a copy of the list on a worker thread and its
// observer's reports reach the GUI thread as queued signals, so no widget is touched off the GUI
// thread and the GUI thread never waits for a conversion.
//
//   TBatchRunController run(services);
//   connect(&run, &TBatchRunController::JobFinished, ...);
//   run.Start(list, {.output_folder = "/srv/out"});
//   run.Cancel();   // the run ends soon after; Finished follows

#include <QObject>
#include <atomic>
#include <memory>
#include <thread>

#include "app/batch_run.h"
#include "ui/window_services.h"

namespace veltrane::ui {

class TBatchRunController : public QObject {
  Q_OBJECT
 public:
  explicit TBatchRunController(TWindowServices& services, QObject* parent = nullptr);
  ~TBatchRunController() override;  // cancels a run still active and waits for it

  // Converts a copy of `list`; false when a run is still active.
  bool Start(const app::JobList& list, app::BatchOptions options);
  void Cancel() { cancel_ = true; }
  bool Active() const { return worker_.joinable(); }
  bool CancelRequested() const { return cancel_; }

 signals:
  void JobStarted(int row, const veltrane::app::Job& job);
  void JobFinished(int row, const veltrane::app::Job& job);
  void Progress(int done, int total);
  // The last report: the summary and the rows as the run left them.
  void Finished(const veltrane::app::BatchSummary& summary, const veltrane::app::JobList& rows);

 private:
  class Observer;
  void Work(app::JobList list, app::BatchOptions options);

  TWindowServices& services_;
  std::atomic<bool> cancel_{false};
  std::thread worker_;
};

}  // namespace veltrane::ui
