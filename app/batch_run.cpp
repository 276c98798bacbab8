/*
 * Converts the jobs of a JobList with one or more DocumentConverters and reports each row through
 * a BatchObserver. ConvertList resets the rows, claims every output name in list order, then runs
 * one Work loop per converter. Each loop takes the next row under mutex_, converts it outside the
 * lock and records an Outcome; ReportFinishedInOrder then sends JobFinished for the finished
 * prefix of the list. Rows left untaken after a cancel are marked cancelled. A merge run converts
 * into a PrivateFolder and MergeOutputs writes the target. Abandon, called from another thread,
 * finishes every unreported row at once and sets abandoned_, after which the workers change
 * nothing and Run skips RunFinished.
 */
#include "app/batch_run.h"

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "app/command_line.h"
#include "app/output_names.h"
#include "platform/atomic_file.h"
#include "platform/locations.h"
#include "platform/termination.h"
#include "settings/language.h"

namespace veltrane::app {
namespace fs = std::filesystem;

namespace {

std::string Now() {
  return FinishTimeText(std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count());
}

// Cancelled rows use the failed icon. Their status is language string 116, the same text
// ConvertJob gives a job stopped partway.
void MarkCancelled(Job& job) {
  job.Icon = kIconFailed;
  job.JobStatus = settings::LangString(116);
}

// The merge run's per-document PDFs live in a folder of their own, so they can neither replace
// nor be mistaken for a user's file beside the target; it goes with the run (also with a process
// that is stopped) unless kept.
class PrivateFolder {
 public:
  PrivateFolder() {
    // mkdtemp replaces the XXXXXX with unique characters and creates the folder with mode 0700;
    // the writable buffer comes from std::string::data.
    std::string pattern = (platform::TempFolder() / "veltrane-merge-XXXXXX").string();
    // The system_error ends ConvertList, and Run records its text as run_error.
    if (!::mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "cannot create " + pattern);
    path_ = pattern;
    platform::RegisterTemporaryPath(path_);
  }
  ~PrivateFolder() {
    // A kept folder was already forgotten by Keep, so it survives both this destructor and the
    // cleanup at termination.
    if (!kept_) platform::RemoveTemporaryPath(path_);
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  const fs::path& path() const { return path_; }
  void Keep() {
    kept_ = true;
    platform::ForgetTemporaryPath(path_);
  }

 private:
  fs::path path_;
  bool kept_ = false;
};

// A complete copy or none at `to`.
bool CopyWhole(const fs::path& from, const fs::path& to, std::string* reason) {
  // The file is committed only after the whole copy succeeds, with mode 0600.
  platform::AtomicFile copy(to, 0600);
  if (copy.CopyFrom(from) && copy.Commit()) return true;
  *reason = "Failed: cannot write " + to.string() + ": " + copy.error().message();
  return false;
}

}  // namespace

BatchRun::BatchRun(JobList& list, DocumentConverter& converter, BatchObserver& observer, BatchOptions options)
    : BatchRun(list, std::vector<DocumentConverter*>{&converter}, observer, std::move(options)) {}

BatchRun::BatchRun(JobList& list, std::vector<DocumentConverter*> converters, BatchObserver& observer,
                   BatchOptions options)
    : list_(list),
      converters_(std::move(converters)),
      observer_(observer),
      options_(std::move(options)),
      cancel_(options_.cancel ? *options_.cancel : own_cancel_) {
  // The check throws before any thread exists, so a run always has converter 0 for merging.
  if (converters_.empty()) throw std::invalid_argument("a batch run needs a converter");
}

// Destroying a joinable std::thread calls std::terminate, so an active run is cancelled and joined
// first.
BatchRun::~BatchRun() {
  if (!worker_.joinable()) return;
  Cancel();
  Wait();
}

// The worker captures this; the destructor's join keeps the BatchRun alive while the worker runs.
void BatchRun::Start() { worker_ = std::thread([this] { Run(); }); }

void BatchRun::Wait() {
  if (worker_.joinable()) worker_.join();
}

void BatchRun::Run() {
  {
    std::lock_guard lock(mutex_);
    summary_ = BatchSummary{};
  }
  try {
    // ConvertList fills summary_ directly, and an exception from it becomes run_error instead of
    // escaping the thread.
    ConvertList(summary_);
  } catch (const std::exception& e) {
    summary_.run_error = e.what();
  } catch (...) {
    summary_.run_error = "unexpected failure";
  }
  // The flag is read at the end, so a cancel that came after the last job still marks the run as
  // cancelled.
  summary_.cancelled = cancel_;
  {
    std::lock_guard lock(mutex_);
    if (abandoned_) return;  // the process is ending: nothing more to report
  }
  // Finish is called on every converter and its errors are swallowed, so RunFinished is still
  // sent.
  for (DocumentConverter* converter : converters_) {
    try {
      converter->Finish();
    } catch (...) {
    }
  }
  observer_.RunFinished(summary_);
}

// Sets next_row_ to the end so no worker takes another row. Then, from the first unreported row:
// rows at or past taken never started; earlier rows not done are in progress; done rows are
// reported as they stand. For example, in 6 rows with 2 reported, 5 taken and rows 2 and 4 done:
// row 3 is cancelled in progress, row 5 is cancelled untaken, and rows 2 and 4 are reported.
BatchSummary BatchRun::Abandon(std::vector<fs::path>* in_progress) {
  cancel_ = true;
  std::lock_guard lock(mutex_);
  abandoned_ = true;
  const bool merge = !options_.merge_target.empty();
  const std::size_t taken = next_row_;
  next_row_ = list_.size();  // no worker takes another row
  for (std::size_t row = reported_rows_; row < list_.size(); ++row) {
    if (row >= taken) {
      CancelUntakenRow(row, summary_);
      continue;
    }
    Job& job = list_.Row(row);
    if (!outcomes_[row].done) {  // in progress: it ends as a job stopped by a cancel does
      MarkCancelled(job);
      job.JobOutputPath = (merge ? options_.merge_target : outputs_[row]).string();
      job.JobFinishTime = Now();
      ++summary_.failed;
      // In a merge run this is the per-document PDF in the private folder, not the target.
      if (in_progress) in_progress->push_back(outputs_[row]);
    }
    observer_.JobFinished(row, job);
    observer_.Progress(row + 1, list_.size());
  }
  reported_rows_ = list_.size();
  // The counts are copied into a fresh summary, so merge and run errors are dropped and cancelled
  // is forced to true.
  BatchSummary summary;
  summary.converted = summary_.converted;
  summary.failed = summary_.failed;
  summary.cancelled_jobs = summary_.cancelled_jobs;
  summary.cancelled = true;
  return summary;
}

void BatchRun::CancelUntakenRow(std::size_t row, BatchSummary& summary) {
  Job& job = list_.Row(row);
  MarkCancelled(job);
  ++summary.cancelled_jobs;
  // Sends JobFinished only; Abandon sends the Progress call itself.
  observer_.JobFinished(row, job);
}

void BatchRun::ConvertList(BatchSummary& summary) {
  const bool merge = !options_.merge_target.empty();
  const std::size_t total = list_.size();
  std::optional<PrivateFolder> temp;
  if (merge) temp.emplace();
  const fs::path folder = merge ? temp->path() : options_.output_folder;
  {
    std::lock_guard lock(mutex_);
    // An Abandon that came before this point has already cancelled every row as untaken.
    if (abandoned_) return;
    for (std::size_t i = 0; i < total; ++i) {
      Job& job = list_.Row(i);
      // Unsupported documents get the template icon here; ConvertJob then fails them.
      job.Icon = IsSupportedDocument(job.JobPath) ? IconForExtension(job.JobPath) : kIconTemplate;
      job.JobStatus.clear();
    }
    // Names are claimed in list order before any job starts, so they do not depend on which
    // worker finishes first.
    OutputNames names;
    outputs_.clear();
    outputs_.reserve(total);
    for (std::size_t i = 0; i < total; ++i) outputs_.push_back(names.Claim(folder, list_.Row(i).JobPath));
    next_row_ = 0;
    reported_rows_ = 0;
    outcomes_.assign(total, Outcome{});
    worker_error_.clear();
  }
  // For example, 4 converters and 2 jobs give 2 workers. An empty list still gives 1 worker, which
  // returns at once.
  const std::size_t workers = std::min(converters_.size(), std::max<std::size_t>(total, 1));
  // A single worker runs on the calling thread instead of a new one.
  if (workers == 1) {
    Work(0, merge, summary);
  } else {
    std::vector<std::thread> threads;
    try {
      for (std::size_t w = 0; w < workers; ++w)
        threads.emplace_back([&, w] { Work(w, merge, summary); });
    } catch (const std::exception& e) {
      std::lock_guard lock(mutex_);
      if (worker_error_.empty()) worker_error_ = e.what();
    }
    for (auto& thread : threads) thread.join();
  }
  // Rethrown so Run records it as run_error.
  if (!worker_error_.empty()) throw std::runtime_error(worker_error_);

  {
    // Rows no worker took: the run was cancelled before they started.
    std::lock_guard lock(mutex_);
    // Only a cancel leaves rows here, since the loops otherwise run until next_row_ reaches the
    // end.
    for (std::size_t j = next_row_; j < total; ++j) CancelUntakenRow(j, summary);
    next_row_ = total;
  }
  if (merge && !cancel_) {
    std::vector<fs::path> merge_inputs;
    std::size_t converted_by = 0;
    for (std::size_t i = 0; i < total; ++i) {
      if (!outcomes_[i].ok) continue;
      merge_inputs.push_back(outputs_[i]);
      // The converter of the last successful row; MergeOutputs uses it only when exactly one row
      // succeeded.
      converted_by = outcomes_[i].converter;
    }
    MergeOutputs(merge_inputs, converted_by, temp->path(), summary);
  }
  // The folder is kept only when a failed merge named it in merge_inputs_kept; otherwise it is
  // removed when temp goes out of scope.
  if (merge && !summary.merge_inputs_kept.empty()) temp->Keep();
}

void BatchRun::Work(std::size_t worker, bool merge, BatchSummary& summary) {
  DocumentConverter& converter = *converters_[worker];
  try {
    for (;;) {
      std::size_t i = 0;
      {
        std::lock_guard lock(mutex_);
        // Cancel and worker errors are checked only between jobs; a job already running finishes
        // or stops inside ConvertJob.
        if (cancel_ || !worker_error_.empty() || next_row_ == outputs_.size()) return;
        i = next_row_++;
        Job& job = list_.Row(i);
        job.Icon = kIconConverting;
        // JobStarted is sent under the lock, so observer calls from several workers come one at a
        // time.
        observer_.JobStarted(i, job);
      }
      Job& job = list_.Row(i);
      std::string reason;
      // The conversion runs outside the lock, so workers convert side by side. outputs_ is not
      // resized while the workers run.
      const bool ok = ConvertJob(converter, job, outputs_[i], merge, &reason);
      std::lock_guard lock(mutex_);
      // Abandon has already marked and reported this row, so the result is dropped.
      if (abandoned_) return;  // the row was finished for it
      if (ok) {
        job.Icon = kIconConverted;
        job.JobStatus = settings::LangString(113);
        ++summary.converted;
      } else {
        job.Icon = kIconFailed;
        job.JobStatus = reason;
        ++summary.failed;
      }
      job.JobOutputPath = (merge ? options_.merge_target : outputs_[i]).string();
      job.JobFinishTime = Now();
      outcomes_[i] = Outcome{true, ok, worker};
      ReportFinishedInOrder();
    }
  } catch (const std::exception& e) {
    std::lock_guard lock(mutex_);
    if (worker_error_.empty()) worker_error_ = e.what();
  } catch (...) {
    std::lock_guard lock(mutex_);
    if (worker_error_.empty()) worker_error_ = "unexpected failure";
  }
}

bool BatchRun::ConvertJob(DocumentConverter& converter, const Job& job, const fs::path& output, bool merge,
                          std::string* reason) {
  try {
    if (!IsSupportedDocument(job.JobPath)) {
      *reason = "Failed: the document type is not supported";
      return false;
    }
    // The chain stops at the first failure. A merge run skips PostProcess here because the merged
    // target is processed later.
    const bool ok = converter.Convert(fs::absolute(job.JobPath), output, cancel_, reason) && !cancel_ &&
                    (merge || converter.PostProcess(output, true, reason));
    // Cancel is checked after every step, so a stop during PostProcess also fails the job and
    // removes its output.
    if (!cancel_) return ok;
    // Stopped while this document was in progress: it fails as cancelled, however far it got,
    // so the outcome does not depend on which step the stop reached.
    std::error_code ignored;
    fs::remove(output, ignored);
    *reason = settings::LangString(116);
    return false;
  } catch (const std::exception& e) {
    *reason = std::string("Failed: ") + e.what();
    return false;
  }
}

void BatchRun::ReportFinishedInOrder() {
  // For example, if row 2 finishes before rows 0 and 1, nothing is reported until both are done;
  // then rows 0, 1 and 2 go out together.
  while (reported_rows_ < outcomes_.size() && outcomes_[reported_rows_].done) {
    const std::size_t row = reported_rows_++;
    observer_.JobFinished(row, list_.Row(row));
    observer_.Progress(row + 1, outcomes_.size());
  }
}

void BatchRun::MergeOutputs(const std::vector<fs::path>& inputs, std::size_t single_converter, const fs::path& temp,
                            BatchSummary& summary) {
  const fs::path& target = options_.merge_target;
  if (inputs.empty()) {
    summary.merge_error = "no document was converted; " + target.string() + " was not written";
    return;
  }
  // One document is its own merge, processed with its headings by the converter that holds
  // them; an older target is never processed again.
  std::string reason;
  // A single input is copied whole to the target; two or more are merged by the first converter.
  const bool written = inputs.size() == 1 ? CopyWhole(inputs.front(), target, &reason)
                                          : converters_.front()->Merge(inputs, target, &reason);
  if (!written) {
    summary.merge_error = reason.empty() ? "Failed: the merge stopped" : reason;
    // The converted PDFs stay in the private folder so the user can still merge them.
    summary.merge_inputs_kept = temp.string();
    return;
  }
  // A single document is processed by the converter that converted it; a merged file is processed
  // by converter 0, which wrote it.
  DocumentConverter& processor = *converters_[inputs.size() == 1 ? single_converter : 0];
  if (!processor.PostProcess(target, inputs.size() == 1, &reason))
    summary.merge_error = reason.empty() ? "Failed: the merged PDF was not processed" : reason;
}

}  // namespace veltrane::app
