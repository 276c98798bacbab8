#pragma once
// A batch run: every job of the list, first row to last, converted into a PDF in one folder and
// post-processed, or (a merge run) all converted PDFs merged into one file that is then
// post-processed. The run works on its own thread and reports through an observer; nothing in
// it touches a window.
//
//   BatchRun run(list, converter, observer, {.output_folder = "/srv/out"});
//   run.Start();            // the worker converts
//   ...  run.Cancel();      // the job in progress fails as cancelled, later ones never start
//   run.Wait();             // RunFinished has been sent by then
//
// While a run is active the list belongs to it: its owner reads rows only in the observer's calls
// (made on the worker thread) and changes them only after RunFinished.
//
// Given several converters, the run converts that many documents side by side, one worker thread
// per converter. The observer's calls then come from any worker, one at a time; a row may be read
// only in the call that names it. JobStarted comes when a job starts, JobFinished and Progress in
// list order, so the lines, logs and output names are those of a run with one converter.

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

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
  // One worker per converter (at least one); each converter is used by its worker only.
  BatchRun(JobList& list, std::vector<DocumentConverter*> converters, BatchObserver& observer,
           BatchOptions options);
  ~BatchRun();  // cancels a run still active and waits for it
  BatchRun(const BatchRun&) = delete;
  BatchRun& operator=(const BatchRun&) = delete;

  void Start();  // runs on a worker thread
  void Run();    // runs on the calling thread
  // The job in progress stops at its next look at the printer and fails as cancelled; the later
  // ones are marked cancelled; a merge run does not merge. Callable from any thread.
  void Cancel() { cancel_ = true; }
  void Wait();
  // Ends the run where it stands without waiting for its workers, for a stop after which the
  // process ends: the jobs in progress fail as cancelled (their outputs are added to
  // `in_progress`), the later ones are cancelled, their JobFinished calls are made, and from then
  // on the workers change no row and make no call (RunFinished neither). Returns the summary of
  // the cancelled run. Callable from any thread but the workers'.
  BatchSummary Abandon(std::vector<std::filesystem::path>* in_progress = nullptr);

 private:
  struct Outcome {  // of one row, kept until it is reported in list order
    bool done = false;
    bool ok = false;
    std::size_t converter = 0;  // the one that converted it (and holds its headings)
  };

  void ConvertList(BatchSummary& summary);
  // A row no worker took ends as cancelled; with mutex_ held.
  void CancelUntakenRow(std::size_t row, BatchSummary& summary);
  void Work(std::size_t worker, bool merge, BatchSummary& summary);
  bool ConvertJob(DocumentConverter& converter, const Job& job, const std::filesystem::path& output, bool merge,
                  std::string* reason);
  void ReportFinishedInOrder();  // with mutex_ held
  void MergeOutputs(const std::vector<std::filesystem::path>& inputs, std::size_t single_converter,
                    const std::filesystem::path& temp, BatchSummary& summary);

  JobList& list_;
  std::vector<DocumentConverter*> converters_;
  BatchObserver& observer_;
  BatchOptions options_;
  std::atomic<bool> own_cancel_{false};
  std::atomic<bool>& cancel_;
  std::thread worker_;

  // The state the workers share while the list is converted.
  std::mutex mutex_;
  std::size_t next_row_ = 0;      // the first row no worker has taken
  std::size_t reported_rows_ = 0; // rows whose JobFinished was sent
  std::vector<Outcome> outcomes_;
  std::vector<std::filesystem::path> outputs_;  // of each row, claimed before the first job
  BatchSummary summary_;
  bool abandoned_ = false;
  std::string worker_error_;      // a failure outside the jobs; no worker takes another row
};

}  // namespace veltrane::app
