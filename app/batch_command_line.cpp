/*
 * Turns the arguments after --batch into a BatchArguments, then drives one batch run without a
 * window to an exit code. ParseBatchArguments checks only the shape of the arguments. RunBatch
 * checks the folders on disk, fills a JobList from documents, a list file or a folder scan, drops
 * duplicates and hands the list to a BatchRun, whose TerminalReport observer prints each finished
 * job. Conclude writes the optional log and the closing lines and maps the summary to a
 * batch_exit_code value. RunBatchCommandLine connects the signals: the first one sets the shared
 * cancel flag, and the second calls ForcedStop::Now, which has the two callbacks RunBatch
 * registers with SetRecord.
 */
#include "app/batch_command_line.h"

#include <unistd.h>

#include <iostream>
#include <memory>
#include <mutex>
#include <system_error>

#include "app/batch_run.h"
#include "app/folder_scan.h"
#include "app/job_list.h"
#include "app/job_list_file.h"
#include "app/program_document_converter.h"
#include "app/signal_cancel.h"
#include "convert/ghostscript.h"
#include "settings/application_settings.h"

namespace veltrane::app {
namespace fs = std::filesystem;

namespace {

// Resolves the path against the current folder and folds "." and ".." segments as text, without
// touching the disk. For example, "a/../b.doc" typed in /home/u becomes /home/u/b.doc.
fs::path Absolute(const std::string& path) { return fs::absolute(fs::path(path)).lexically_normal(); }

// The check ignores case, so "OUT.PDF" and "out.Pdf" pass; a name without an extension yields an
// empty string and fails.
bool EndsInPdf(const fs::path& p) {
  std::string ext = p.extension().string();
  // The cast to unsigned char keeps bytes above 127 out of the negative range, which std::tolower
  // does not accept.
  for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".pdf";
}

// One line per job; on a terminal a bar that the next line replaces.
class TerminalReport : public BatchObserver {
 public:
  TerminalReport(std::ostream& err, bool terminal) : err_(err), terminal_(terminal) {}

  void JobStarted(std::size_t row, const Job& job) override {
    if (!terminal_) return;
    std::lock_guard<std::mutex> lock(mutex_);
    constexpr std::size_t kWidth = 30;
    // Rows count from zero, so the bar shows the jobs started before this one. Row 3 of 12 fills
    // 30*3/12 = 7 cells after integer division and reads "4/12". The total_ check keeps the
    // division off zero.
    const std::size_t filled = total_ ? kWidth * row / total_ : 0;
    // "\r\033[K" returns to the start of the line and clears it, so the next bar or report line
    // overwrites this one.
    err_ << "\r\033[K[" << std::string(filled, '#') << std::string(kWidth - filled, ' ') << "] " << row + 1 << "/"
         << total_ << " " << job.Caption << std::flush;
  }
  void JobFinished(std::size_t row, const Job& job) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // On a terminal the bar is wiped first, so the permanent line for the job replaces it.
    if (terminal_) err_ << "\r\033[K";
    err_ << "veltrane: [" << row + 1 << "/" << total_ << "] ";
    if (job.Icon == kIconConverted) err_ << "converted: " << job.JobPath << " -> " << job.JobOutputPath << "\n";
    else if (!job.HasRun()) err_ << "cancelled: " << job.JobPath << "\n";  // never started
    else err_ << "failed: " << job.JobPath << ": " << job.JobStatus << "\n";
    err_ << std::flush;
  }
  void Progress(std::size_t, std::size_t) override {}
  // Conclude reads this copy after Wait. An abandoned run sends no RunFinished, so summary_ then
  // keeps its default.
  void RunFinished(const BatchSummary& summary) override { summary_ = summary; }

  // RunBatch sets this to the count after duplicates are removed, before the run starts.
  std::size_t total_ = 0;
  BatchSummary summary_;

 private:
  std::ostream& err_;
  bool terminal_;
  std::mutex mutex_;
};

// The log and the closing lines of a run; returns the exit code.
int Conclude(const BatchArguments& a, const JobList& list, const BatchSummary& s, std::size_t missing,
             std::ostream& err) {
  using namespace batch_exit_code;
  // A log that cannot be written is reported, but the closing lines are still printed; on its own
  // it turns a clean run into kSomeFailed.
  bool log_failed = false;
  if (!a.log_file.empty()) {
    try {
      WriteRunLog(a.log_file, list.Rows());
    } catch (const std::exception& e) {
      err << "veltrane: " << e.what() << "\n";
      log_failed = true;
    }
  }
  if (!s.run_error.empty()) err << "veltrane: the run stopped: " << s.run_error << "\n";
  if (!a.merge_target.empty()) {
    if (s.merge_error.empty()) {
      // A cancelled merge run never merges, so no success line is printed even though merge_error
      // is empty.
      if (!s.cancelled) err << "veltrane: merged into " << a.merge_target.string() << "\n";
    } else {
      err << "veltrane: no merged file: " << s.merge_error << "\n";
      if (!s.merge_inputs_kept.empty()) err << "veltrane: the converted PDFs are kept in " << s.merge_inputs_kept << "\n";
    }
  }
  // Missing documents never entered the list, so they are added to the total and to the failures.
  // For example, 6 documents named with 1 missing leaves 5 in the list; with 4 converted, the line
  // reads "4 of 6 documents converted, 2 failed".
  err << "veltrane: " << s.converted << " of " << list.size() + missing << " documents converted";
  if (s.failed + missing) err << ", " << s.failed + missing << " failed";
  if (s.cancelled_jobs) err << ", " << s.cancelled_jobs << " cancelled";
  err << "\n";

  // The checks run in order of precedence: cancel first, then the run error, then partial failure.
  // A cancelled run whose log failed still exits with kCancelled.
  if (s.cancelled) return kCancelled;
  if (!s.run_error.empty()) return kUnexpectedFailure;
  if (!s.AllConverted() || missing || log_failed) return kSomeFailed;
  return kAllConverted;
}

}  // namespace

// Walks the arguments once. Options come until "--", the first plain argument is the output
// folder, and the rest are documents. The combination is checked afterwards; on any failure *error
// holds the reason and nothing is returned.
std::optional<BatchArguments> ParseBatchArguments(const std::vector<std::string>& args, std::string* error) {
  BatchArguments a;
  bool have_output = false, options_end = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Takes the next argument as the option's value and moves i past it. A missing or empty next
    // argument is an error. A value that starts with "-" is accepted as it is.
    const auto value = [&](const char* name) -> std::optional<std::string> {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        *error = std::string(name) + " needs a value";
        return std::nullopt;
      }
      return args[++i];
    };
    // After "--" every argument is positional, so a document named "-draft.doc" can still be
    // given.
    if (!options_end && arg == "--") {
      options_end = true;
    } else if (!options_end && (arg == "--list" || arg == "--folder" || arg == "--filter" || arg == "--merge" ||
                                arg == "--log" || arg == "--jobs")) {
      const auto v = value(arg.c_str());
      if (!v) return std::nullopt;
      if (arg == "--list") a.list_file = Absolute(*v);
      else if (arg == "--folder") a.folder = Absolute(*v);
      else if (arg == "--filter") a.filter = *v;
      else if (arg == "--merge") a.merge_target = Absolute(*v);
      else if (arg == "--jobs") {
        // At most two digits means std::stoi can neither throw nor overflow. "08" parses as 8,
        // while "123" and "-1" become 0 and fail the range check.
        const bool digits = v->size() <= 2 && v->find_first_not_of("0123456789") == std::string::npos;
        a.jobs = digits ? std::stoi(*v) : 0;
        if (a.jobs < 1 || a.jobs > kMaxJobs) {
          *error = "--jobs takes a whole number from 1 to " + std::to_string(kMaxJobs);
          return std::nullopt;
        }
      }
      else a.log_file = Absolute(*v);
    } else if (!options_end && arg == "--subfolders") {
      a.subfolders = true;
    } else if (!options_end && arg.size() > 1 && arg[0] == '-') {
      *error = "unknown option " + arg;
      return std::nullopt;
    } else if (!have_output) {
      a.output_folder = Absolute(arg);
      have_output = true;
    } else {
      a.documents.push_back(Absolute(arg).string());
    }
  }
  // Each non-empty source adds one, so exactly one of documents, --list and --folder must be
  // given.
  const int sources = !a.documents.empty() + !a.list_file.empty() + !a.folder.empty();
  if (!have_output) *error = "the output folder is missing";
  else if (sources != 1) *error = "give documents, or --list FILE, or --folder DIR (one of them)";
  else if (a.folder.empty() && (a.subfolders || a.filter != kDefaultFilter))
    *error = "--filter and --subfolders go with --folder";
  else if (!a.merge_target.empty() && !EndsInPdf(a.merge_target)) *error = "the --merge file name does not end in .pdf";
  else return a;
  return std::nullopt;
}

int RunBatch(const BatchArguments& a, DocumentConverter& converter, std::ostream& err, bool terminal,
             std::atomic<bool>& cancel) {
  return RunBatch(a, std::vector<DocumentConverter*>{&converter}, err, terminal, cancel);
}

int RunBatch(const BatchArguments& a, const std::vector<DocumentConverter*>& converters, std::ostream& err,
             bool terminal, std::atomic<bool>& cancel, ForcedStop* forced) {
  using namespace batch_exit_code;
  std::error_code ec;
  // The error_code overload makes an unreadable path read as "not a folder" instead of throwing.
  if (!fs::is_directory(a.output_folder, ec)) {
    err << "veltrane: the output folder " << a.output_folder << " does not exist\n";
    return kBadArguments;
  }
  // The parser made the target absolute, so a bare "out.pdf" has the current folder as its parent,
  // never an empty path.
  if (!a.merge_target.empty() && !fs::is_directory(a.merge_target.parent_path(), ec)) {
    err << "veltrane: the folder of " << a.merge_target << " does not exist\n";
    return kBadArguments;
  }
  JobList list;
  std::size_t missing = 0;
  // Exceptions from reading the list or scanning the folder end the run with kBadArguments before
  // any job starts.
  try {
    if (!a.list_file.empty()) {
      std::vector<std::string> lines;
      for (const auto& line : ReadJobListFile(a.list_file))
        if (line.find_first_not_of(" \t") != std::string::npos) lines.push_back(Absolute(line).string());
      list.AddJobs(lines);
      // For example, 10 non-blank lines of which AddJobs accepts 8 give missing = 2.
      missing = lines.size() - list.size();
    } else if (!a.folder.empty()) {
      if (!fs::is_directory(a.folder, ec)) {
        err << "veltrane: the folder " << a.folder << " does not exist\n";
        return kBadArguments;
      }
      list.AddJobs(ScanFolder(a.folder.string(), a.filter, a.subfolders, &cancel));
    } else {
      for (const auto& doc : a.documents)
        if (!list.AddJob(doc)) {
          err << "veltrane: " << doc << ": the document does not exist or is not a file\n";
          ++missing;
        }
    }
  } catch (const std::exception& e) {
    err << "veltrane: " << e.what() << "\n";
    return kBadArguments;
  }
  if (!a.list_file.empty() && missing) err << "veltrane: " << missing << " lines of the list name no file\n";
  // Duplicates are removed after missing is counted, so a document listed twice is neither missing
  // nor converted twice.
  list.RemoveDuplicates();  // every document once

  TerminalReport report(err, terminal);
  report.total_ = list.size();
  // Passing the shared flag lets the signal callback's cancel reach the workers.
  BatchRun run(list, converters, report, {a.output_folder, a.merge_target, &cancel});
  std::vector<fs::path> in_progress;
  // Both callbacks capture locals of this call by reference. The first reports the run as Abandon
  // leaves it; the second deletes the outputs Abandon collected into in_progress.
  if (forced) {
    forced->SetRecord(
        [&] { Conclude(a, list, run.Abandon(&in_progress), missing, err); },
        [&in_progress] {
          // Their PDFs are incomplete or lack the output settings, as after a cancel.
          for (const auto& output : in_progress) {
            std::error_code ignored;
            fs::remove(output, ignored);
          }
        });
  }
  // The run works on its own thread while this one blocks in Wait, which returns once the worker
  // has ended.
  run.Start();
  run.Wait();
  // The closing lock is declared after list and run, so it is released before they are destroyed.
  std::unique_lock<std::mutex> closing;
  if (forced) closing = forced->Closing();
  return Conclude(a, list, report.summary_, missing, err);
}

int RunBatchCommandLine(const std::vector<std::string>& args) {
  std::string error;
  const auto arguments = ParseBatchArguments(args, &error);
  if (!arguments) {
    std::cerr << "veltrane --batch: " << error << " (see veltrane --help)\n";
    return batch_exit_code::kBadArguments;
  }
  std::atomic<bool> cancel{false};
  // The bar and the line clearing are used only when standard error is a terminal; redirected
  // output gets plain lines.
  const bool terminal = ::isatty(STDERR_FILENO) == 1;
  ForcedStop forced(batch_exit_code::kCancelled);
  SignalCancel signals(  // before any thread of the run starts
      [&] {
        cancel = true;
        std::cerr << (terminal ? "\r\033[K" : "")
                  << "veltrane: cancelling the run; a second Ctrl-C or SIGTERM stops at once" << std::endl;
      },
      [&forced] { forced.Now(); });
  try {
    settings::ApplicationSettings* settings = settings::CurrentSettings();
    if (!settings) throw std::logic_error("the settings are not loaded");
    if (convert::FindGhostscript().empty()) {
      std::cerr << "veltrane: Ghostscript was not found\n";
      return batch_exit_code::kNoGhostscript;
    }
    // One converter per job side by side, each with its own word processor and hand-off folder.
    std::vector<std::unique_ptr<ProgramDocumentConverter>> owned;
    std::vector<DocumentConverter*> converters;
    // One converter per --jobs value, each prepared before any run thread starts. Only with more
    // than one job does each get a hand-off folder of its own.
    for (int k = 0; k < arguments->jobs; ++k) {
      owned.push_back(std::make_unique<ProgramDocumentConverter>(*settings));
      owned.back()->Prepare();
      if (arguments->jobs > 1) owned.back()->UseOwnHandOffFolder("job-" + std::to_string(k + 1));
      converters.push_back(owned.back().get());
    }
    // owned stays in scope for the whole of RunBatch, so the raw pointers in converters stay
    // valid.
    return RunBatch(*arguments, converters, std::cerr, terminal, cancel, &forced);
  } catch (const std::exception& e) {
    std::cerr << "veltrane: " << e.what() << "\n";
    return batch_exit_code::kUnexpectedFailure;
  }
}

}  // namespace veltrane::app
