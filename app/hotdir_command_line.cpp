#include "app/hotdir_command_line.h"

#include <condition_variable>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

#include "app/batch_command_line.h"
#include "app/program_document_converter.h"
#include "app/signal_cancel.h"
#include "convert/ghostscript.h"
#include "convert/word_object.h"
#include "settings/application_settings.h"

namespace veltrane::app {
namespace fs = std::filesystem;

namespace {

// The word processors start with the service, in the background, one per job, each made to load
// what a first document waits for (the service is idle until files arrive). Workers wait for this
// before their first file: otherwise they would start instances of their own beside these.
class WarmWordProcessors {
 public:
  explicit WarmWordProcessors(int count) : count_(count), left_(count) {}
  void Begin(const convert::WordOptions& options, const std::function<void(const std::string&)>& report) {
    for (int k = 0; k < count_; ++k) {
      try {
        Start(options, report);
      } catch (...) {
        // The ones not started count as done, so no worker waits for them.
        std::lock_guard<std::mutex> lock(mutex_);
        left_ -= count_ - k;
        warm_.notify_all();
        throw;
      }
    }
  }
  ~WarmWordProcessors() {
    for (auto& thread : threads_) thread.join();
  }
  WarmWordProcessors(const WarmWordProcessors&) = delete;
  WarmWordProcessors& operator=(const WarmWordProcessors&) = delete;

  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    warm_.wait(lock, [this] { return left_ == 0; });
  }

 private:
  void Start(const convert::WordOptions& options, const std::function<void(const std::string&)>& report) {
    threads_.emplace_back([this, options, report] {
      try {
        convert::TWordObject word(options);
        word.WarmUp();
      } catch (const std::exception& e) {
        // The first file starts one again and fails with the reason if that fails too.
        report(std::string("veltrane: the word processor could not be prepared: ") + e.what());
      }
      std::lock_guard<std::mutex> lock(mutex_);
      if (--left_ == 0) warm_.notify_all();
    });
  }

  std::mutex mutex_;
  std::condition_variable warm_;
  const int count_;
  int left_;
  std::vector<std::thread> threads_;
};

// The batch run's conversion of one document: print, then the output settings.
class HotFileFromProgram : public hotdir::HotFileConverter {
 public:
  HotFileFromProgram(ProgramDocumentConverter& converter, WarmWordProcessors& warm)
      : converter_(converter), warm_(warm) {}
  bool ConvertFile(const fs::path& document, const fs::path& output, const std::atomic<bool>& cancel,
                   std::string* reason) override {
    warm_.Wait();
    converter_.TakeSettingsSnapshot();  // each file with the settings of its start
    return converter_.Convert(fs::absolute(document), output, cancel, reason) &&
           converter_.PostProcess(output, true, reason);
  }
  void Finish() override { converter_.Finish(); }

 private:
  ProgramDocumentConverter& converter_;
  WarmWordProcessors& warm_;
};

}  // namespace

std::optional<hotdir::HotFolderOptions> ParseHotDirArguments(const std::vector<std::string>& args,
                                                             const settings::TSecuritySet& s, std::string* error,
                                                             int* jobs) {
  hotdir::HotFolderOptions o;
  if (jobs) *jobs = 1;
  o.input = s.hdIndir;
  o.output = s.hdoutDir;
  o.log = s.hdlogfile;
  o.subfolders = s.hdincludesub;
  o.delete_source = s.hDeleteSourceAfter;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--in" || arg == "--out" || arg == "--log") {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        *error = arg + " needs a folder";
        return std::nullopt;
      }
      const fs::path folder = args[++i];
      (arg == "--in" ? o.input : arg == "--out" ? o.output : o.log) = folder;
    } else if (arg == "--subfolders") {
      o.subfolders = true;
    } else if (arg == "--delete-source") {
      o.delete_source = true;
    } else if (arg == "--poll") {
      o.polling = true;
    } else if (arg == "--jobs") {
      const std::string value = i + 1 < args.size() ? args[++i] : "";
      const bool digits = !value.empty() && value.size() <= 2 && value.find_first_not_of("0123456789") == std::string::npos;
      const int n = digits ? std::stoi(value) : 0;
      if (n < 1 || n > kMaxJobs) {
        *error = "--jobs takes a whole number from 1 to " + std::to_string(kMaxJobs);
        return std::nullopt;
      }
      if (jobs) *jobs = n;
    } else {
      *error = "unknown argument " + arg;
      return std::nullopt;
    }
  }
  for (fs::path* folder : {&o.input, &o.output, &o.log})
    if (!folder->empty()) *folder = fs::absolute(*folder).lexically_normal();
  return o;
}

int RunHotDirCommandLine(const std::vector<std::string>& args) {
  settings::ApplicationSettings* settings = settings::CurrentSettings();
  if (!settings) {
    std::cerr << "veltrane: the settings are not loaded\n";
    return batch_exit_code::kUnexpectedFailure;
  }
  std::string error;
  int jobs = 1;
  const auto options = ParseHotDirArguments(args, settings->security, &error, &jobs);
  if (!options) {
    std::cerr << "veltrane --hotdir: " << error << " (see veltrane --help)\n";
    return batch_exit_code::kBadArguments;
  }
  std::mutex stop_mutex;
  std::condition_variable stop_signal;
  bool stop = false;
  SignalCancel signals([&] {  // before any thread of the service starts
    std::lock_guard<std::mutex> lock(stop_mutex);
    stop = true;
    stop_signal.notify_all();
  });
  if (convert::FindGhostscript().empty()) {
    std::cerr << "veltrane: Ghostscript was not found\n";
    return batch_exit_code::kNoGhostscript;
  }
  try {
    std::mutex out;
    const auto report = [&out](const std::string& line) {
      std::lock_guard<std::mutex> lock(out);
      std::cerr << line << std::endl;
    };
    // One converter per job side by side, each with its own word processor and hand-off folder.
    std::vector<std::unique_ptr<ProgramDocumentConverter>> converters;
    std::vector<std::unique_ptr<HotFileFromProgram>> files;
    std::vector<hotdir::HotFileConverter*> workers;
    for (int k = 0; k < jobs; ++k) {
      converters.push_back(std::make_unique<ProgramDocumentConverter>(*settings));
      converters.back()->Prepare();
      if (jobs > 1) converters.back()->UseOwnHandOffFolder("job-" + std::to_string(k + 1));
    }
    WarmWordProcessors warm(jobs);
    for (auto& converter : converters) {
      files.push_back(std::make_unique<HotFileFromProgram>(*converter, warm));
      workers.push_back(files.back().get());
    }
    hotdir::HotFolderService service(workers, report);
    service.Start(*options);
    warm.Begin(convert::WordOptionsFrom(settings->security), report);
    std::cerr << "veltrane: watching " << options->input.string() << (options->subfolders ? " and its subfolders" : "")
              << " -> " << options->output.string() << "; log in " << options->log.string()
              << (jobs > 1 ? "; " + std::to_string(jobs) + " documents side by side" : "")
              << "; SIGTERM or Ctrl-C stops\n";
    {
      std::unique_lock<std::mutex> lock(stop_mutex);
      stop_signal.wait(lock, [&] { return stop; });
    }
    // The document in progress is finished, so a stop never leaves a document half-done.
    std::cerr << "veltrane: stopping after the document in progress\n";
    warm.Wait();  // a word processor still warming up is handed back first, then quit with the rest
    service.Stop(false);
    std::cerr << "veltrane: stopped; " << service.Converted() << " converted, " << service.Failed() << " failed";
    if (const auto waiting = service.Waiting()) std::cerr << ", " << waiting << " arrived but not converted";
    std::cerr << "\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "veltrane: " << e.what() << "\n";
    return batch_exit_code::kUnexpectedFailure;
  }
}

}  // namespace veltrane::app
