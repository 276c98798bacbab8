#include "app/batch_run.h"

#include <stdlib.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <system_error>

#include "app/command_line.h"
#include "app/output_names.h"
#include "platform/locations.h"
#include "settings/language.h"

namespace veltrane::app {
namespace fs = std::filesystem;

namespace {

std::string Now() {
  return FinishTimeText(std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count());
}

// The merge run's per-document PDFs live in a folder of their own, so they can neither replace
// nor be mistaken for a user's file beside the target; it goes with the run unless kept.
class PrivateFolder {
 public:
  PrivateFolder() {
    std::string pattern = (platform::TempFolder() / "veltrane-merge-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "cannot create " + pattern);
    path_ = pattern;
  }
  ~PrivateFolder() {
    std::error_code ec;
    if (!kept_) fs::remove_all(path_, ec);
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  const fs::path& path() const { return path_; }
  void Keep() { kept_ = true; }

 private:
  fs::path path_;
  bool kept_ = false;
};

// A complete copy or none at `to`.
bool CopyWhole(const fs::path& from, const fs::path& to, std::string* reason) {
  const fs::path part = to.string() + ".part";
  std::error_code ec;
  fs::copy_file(from, part, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::rename(part, to, ec);
  if (!ec) return true;
  std::error_code ignored;
  fs::remove(part, ignored);
  *reason = "Failed: cannot write " + to.string() + ": " + ec.message();
  return false;
}

}  // namespace

BatchRun::BatchRun(JobList& list, DocumentConverter& converter, BatchObserver& observer, BatchOptions options)
    : list_(list),
      converter_(converter),
      observer_(observer),
      options_(std::move(options)),
      cancel_(options_.cancel ? *options_.cancel : own_cancel_) {}

BatchRun::~BatchRun() {
  if (!worker_.joinable()) return;
  Cancel();
  Wait();
}

void BatchRun::Start() { worker_ = std::thread([this] { Run(); }); }

void BatchRun::Wait() {
  if (worker_.joinable()) worker_.join();
}

void BatchRun::Run() {
  BatchSummary summary;
  try {
    ConvertList(summary);
  } catch (const std::exception& e) {
    summary.run_error = e.what();
  } catch (...) {
    summary.run_error = "unexpected failure";
  }
  summary.cancelled = cancel_;
  try {
    converter_.Finish();
  } catch (...) {
  }
  observer_.RunFinished(summary);
}

void BatchRun::ConvertList(BatchSummary& summary) {
  const bool merge = !options_.merge_target.empty();
  const std::size_t total = list_.size();
  for (std::size_t i = 0; i < total; ++i) {
    Job& job = list_.Row(i);
    job.Icon = IsSupportedDocument(job.JobPath) ? IconForExtension(job.JobPath) : kIconTemplate;
    job.JobStatus.clear();
  }
  std::optional<PrivateFolder> temp;
  if (merge) temp.emplace();
  const fs::path folder = merge ? temp->path() : options_.output_folder;
  OutputNames names;
  std::vector<fs::path> merge_inputs;

  for (std::size_t i = 0; i < total; ++i) {
    Job& job = list_.Row(i);
    if (cancel_) {
      for (std::size_t j = i; j < total; ++j) {
        Job& later = list_.Row(j);
        later.Icon = kIconFailed;
        later.JobStatus = settings::LangString(116);
        ++summary.cancelled_jobs;
        observer_.JobFinished(j, later);
      }
      return;
    }
    job.Icon = kIconConverting;
    observer_.JobStarted(i, job);
    const fs::path output = names.Claim(folder, job.JobPath);
    std::string reason;
    bool ok = false;
    try {
      if (!IsSupportedDocument(job.JobPath)) {
        reason = "Failed: the document type is not supported";
      } else {
        ok = converter_.Convert(fs::absolute(job.JobPath), output, cancel_, &reason) &&
             (merge || converter_.PostProcess(output, true, &reason));
      }
    } catch (const std::exception& e) {
      ok = false;
      reason = std::string("Failed: ") + e.what();
    }
    if (ok) {
      job.Icon = kIconConverted;
      job.JobStatus = settings::LangString(113);
      ++summary.converted;
      if (merge) merge_inputs.push_back(output);
    } else {
      job.Icon = kIconFailed;
      job.JobStatus = reason;
      ++summary.failed;
    }
    job.JobOutputPath = (merge ? options_.merge_target : output).string();
    job.JobFinishTime = Now();
    observer_.JobFinished(i, job);
    observer_.Progress(i + 1, total);
  }
  if (merge && !cancel_) MergeOutputs(merge_inputs, temp->path(), summary);
  if (merge && !summary.merge_inputs_kept.empty()) temp->Keep();
}

void BatchRun::MergeOutputs(const std::vector<fs::path>& inputs, const fs::path& temp, BatchSummary& summary) {
  const fs::path& target = options_.merge_target;
  if (inputs.empty()) {
    summary.merge_error = "no document was converted; " + target.string() + " was not written";
    return;
  }
  // One document is its own merge; an older target is never processed again.
  std::string reason;
  const bool written = inputs.size() == 1 ? CopyWhole(inputs.front(), target, &reason)
                                          : converter_.Merge(inputs, target, &reason);
  if (!written) {
    summary.merge_error = reason.empty() ? "Failed: the merge stopped" : reason;
    summary.merge_inputs_kept = temp.string();
    return;
  }
  if (!converter_.PostProcess(target, inputs.size() == 1, &reason))
    summary.merge_error = reason.empty() ? "Failed: the merged PDF was not processed" : reason;
}

}  // namespace veltrane::app
