/*
 * Runs a batch conversion of a copied job list on one worker thread and relays its reports to the
 * GUI thread. Start copies the list, points the options' cancel pointer at the shared atomic flag
 * and launches Work. In Work, the observer posts each job and progress report as a queued call
 * that emits the matching signal. The summary is not posted as it arrives; Work sends it, with the
 * rows, in one queued call that first joins the worker, so Active is false by the time Finished is
 * emitted.
 */
#include "ui/batch_run_controller.h"

#include <QMetaObject>

namespace veltrane::ui {

// Runs on the worker: every report is copied and handed to the GUI thread.
class TBatchRunController::Observer : public app::BatchObserver {
 public:
  explicit Observer(TBatchRunController* owner) : owner_(owner) {}
  void JobStarted(std::size_t row, const app::Job& job) override {
    // The job is captured by value, because the run's reference does not outlive this call.
    Post([o = owner_, r = static_cast<int>(row), job] { emit o->JobStarted(r, job); });
  }
  void JobFinished(std::size_t row, const app::Job& job) override {
    Post([o = owner_, r = static_cast<int>(row), job] { emit o->JobFinished(r, job); });
  }
  void Progress(std::size_t done, std::size_t total) override {
    Post([o = owner_, d = static_cast<int>(done), t = static_cast<int>(total)] { emit o->Progress(d, t); });
  }
  void RunFinished(const app::BatchSummary& summary) override { summary_ = summary; }
  app::BatchSummary summary_;

 private:
  template <class F>
  void Post(F f) {
    QMetaObject::invokeMethod(owner_, std::move(f), Qt::QueuedConnection);
  }
  TBatchRunController* owner_;
};

TBatchRunController::TBatchRunController(TWindowServices& services, QObject* parent)
    : QObject(parent), services_(services) {}

TBatchRunController::~TBatchRunController() {
  cancel_ = true;
  if (worker_.joinable()) worker_.join();
}

bool TBatchRunController::Start(const app::JobList& list, app::BatchOptions options) {
  if (worker_.joinable()) return false;
  cancel_ = false;
  // The batch run reads this flag, so Cancel and the destructor can stop the run from the GUI
  // thread.
  options.cancel = &cancel_;
  worker_ = std::thread([this, copy = list, options]() mutable { Work(std::move(copy), std::move(options)); });
  return true;
}

void TBatchRunController::Work(app::JobList list, app::BatchOptions options) {
  Observer observer(this);
  try {
    std::unique_ptr<app::DocumentConverter> converter = services_.CreateConverter();
    app::BatchRun run(list, *converter, observer, options);
    run.Run();
  } catch (const std::exception& e) {
    // The converter could not be prepared: no job ran.
    observer.summary_ = {};
    // Any exception from preparing the converter or from the run ends up here. The rows are still
    // sent with Finished, in whatever state the run left them.
    observer.summary_.run_error = e.what();
    observer.summary_.cancelled = cancel_;
  }
  QMetaObject::invokeMethod(
      this,
      [this, summary = observer.summary_, rows = std::move(list)] {
        // The posted call runs after Work returns, so this join waits only for the thread to
        // finish exiting.
        if (worker_.joinable()) worker_.join();  // the thread is at its end
        emit Finished(summary, rows);
      },
      Qt::QueuedConnection);
}

}  // namespace veltrane::ui
