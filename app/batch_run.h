#pragma once
// A batch run: every job of the list, first row to last, converted into a PDF in one folder and
// post-processed, or (a merge run) all converted PDFs merged into one file that is then
// post-processed. The run works on its own thread and reports through an observer; nothing in
// it touches a window.
//
//   BatchRun run(list, converter, observer, {.output_folder = "/srv/out"});
//   run.Start();            // the worker converts
//   ...  run.Cancel();      // stops after the current job's wait
//   run.Wait();             // RunFinished has been sent by then
//
// While a run is active the list belongs to it: its owner reads rows only in the observer's calls
// (made on the worker thread) and changes them only after RunFinished.

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <string>
#include <thread>

#include "app/document_converter.h"
#include "app/job_list.h"

namespace veltrane::app {

struct BatchOptions {
  std::filesystem::path output_folder;  // the per-document PDFs (a plain run)
  std::filesystem::path merge_target;   // set for a merge run: the one PDF it writes
  std::atomic<bool>* cancel = nullptr;  // the owner's own cancel flag (a signal watcher sets it)
};

struct BatchSummary {
  std::size_t converted = 0;
  std::size_t failed = 0;
  std::size_t cancelled_jobs = 0;  // jobs not started because the run was cancelled
  bool cancelled = false;
  std::string merge_error;  // a merge run whose target was not written or not processed
  std::string merge_inputs_kept;  // the folder holding the converted PDFs of a failed merge
  std::string run_error;    // a failure outside the jobs; the later jobs were not run

  bool AllConverted() const {
    return !cancelled && failed == 0 && cancelled_jobs == 0 && merge_error.empty() && run_error.empty();
  }
};

class BatchObserver {
 public:
  virtual ~BatchObserver() = default;
  virtual void JobStarted(std::size_t row, const Job& job) = 0;
  // The job's final status, icon, output path and finish time are set (also for cancelled jobs,
  // which have no output path).
  virtual void JobFinished(std::size_t row, const Job& job) = 0;
  virtual void Progress(std::size_t done, std::size_t total) = 0;
  // Always the last call of a run, also after a failure.
  virtual void RunFinished(const BatchSummary& summary) = 0;
};

class BatchRun {
 public:
  BatchRun(JobList& list, DocumentConverter& converter, BatchObserver& observer, BatchOptions options);
  ~BatchRun();  // cancels a run still active and waits for it
  BatchRun(const BatchRun&) = delete;
  BatchRun& operator=(const BatchRun&) = delete;

  void Start();  // runs on a worker thread
  void Run();    // runs on the calling thread
  // The job in progress stops at its next look at the printer and fails as cancelled; the later
  // ones are marked cancelled; a merge run does not merge. Callable from any thread.
  void Cancel() { cancel_ = true; }
  void Wait();

 private:
  void ConvertList(BatchSummary& summary);
  void MergeOutputs(const std::vector<std::filesystem::path>& inputs, const std::filesystem::path& temp,
                    BatchSummary& summary);

  JobList& list_;
  DocumentConverter& converter_;
  BatchObserver& observer_;
  BatchOptions options_;
  std::atomic<bool> own_cancel_{false};
  std::atomic<bool>& cancel_;
  std::thread worker_;
};

}  // namespace veltrane::app
