/*
 * Runs the hot-folder service from the command line. Argument parsing starts from the hot-folder
 * settings, then one converter is created per job and handed to the service. The main thread
 * sleeps until a first SIGTERM or Ctrl-C, then stops after the document in progress. A second
 * signal goes through ForcedStop, which abandons the service and prints the totals. Signal
 * handling is installed before the Ghostscript check and before any service thread exists.
 */
#include "app/hotdir_command_line.h"

#include <condition_variable>
#include <iostream>
#include <memory>
#include <mutex>

#include "app/batch_command_line.h"
#include "app/program_hot_file_converter.h"
#include "app/signal_cancel.h"
#include "convert/ghostscript.h"
#include "settings/application_settings.h"

namespace veltrane::app {
namespace fs = std::filesystem;

// Later arguments override the settings, and a repeated flag keeps its last value. `error` is
// written without a null check, so it must be given. `jobs` is optional.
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
      // A folder flag given last, or followed by an empty argument, is an error.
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
      // Allowing at most two digits and no sign keeps stoi from overflowing or throwing: "4" gives
      // 4, while "0", "-1" and "100" fail the checks.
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
  // Relative folders are resolved against the current directory and normalised, so "in/../out"
  // becomes <cwd>/out. Empty ones stay empty, because fs::absolute would turn them into the
  // current directory.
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
  // The first signal sets `stop` under the mutex and wakes the main thread waiting below.
  std::mutex stop_mutex;
  std::condition_variable stop_signal;
  bool stop = false;
  // kCancelled is the code ForcedStop uses when the second signal forces an immediate stop.
  ForcedStop forced(batch_exit_code::kCancelled);
  SignalCancel signals(  // before any thread of the service starts
      [&] {
        std::lock_guard<std::mutex> lock(stop_mutex);
        stop = true;
        stop_signal.notify_all();
      },
      [&forced] { forced.Now(); });
  if (convert::FindGhostscript().empty()) {
    std::cerr << "veltrane: Ghostscript was not found\n";
    return batch_exit_code::kNoGhostscript;
  }
  try {
    std::mutex out;
    // Several workers report at once, so the mutex keeps lines whole, and std::endl flushes each
    // one.
    const auto report = [&out](const std::string& line) {
      std::lock_guard<std::mutex> lock(out);
      std::cerr << line << std::endl;
    };
    // One converter per job side by side, each with its own word processor and hand-off folder;
    // each warms its word processor up on its worker as the service starts.
    std::vector<std::unique_ptr<ProgramHotFileConverter>> converters;
    std::vector<hotdir::HotFileConverter*> workers;
    for (int k = 0; k < jobs; ++k) {
      converters.push_back(std::make_unique<ProgramHotFileConverter>(*settings));
      // With more than one job, the converters are named "job-1", "job-2" and so on; a single job
      // gets an empty name.
      converters.back()->Prepare(jobs > 1 ? "job-" + std::to_string(k + 1) : std::string());
      workers.push_back(converters.back().get());
    }
    // The service holds raw pointers into `converters`. That vector is declared first, so it is
    // destroyed after the service.
    hotdir::HotFolderService service(workers, report);
    const auto totals = [&service] {
      // For example, "3 converted, 1 failed, 2 arrived but not converted"; the last part is left
      // out when nothing is waiting.
      std::string line = std::to_string(service.Converted()) + " converted, " + std::to_string(service.Failed()) + " failed";
      if (const auto waiting = service.Waiting()) line += ", " + std::to_string(waiting) + " arrived but not converted";
      return line;
    };
    service.Start(*options);
    // The forced-stop actions are registered only after Start, so they always find a running
    // service.
    forced.SetRecord([&] { service.Abandon(); report("veltrane: " + totals()); },
                     [&service] { service.DiscardAbandoned(); });
    std::cerr << "veltrane: watching " << options->input.string() << (options->subfolders ? " and its subfolders" : "")
              << " -> " << options->output.string() << "; log in " << options->log.string()
              << (jobs > 1 ? "; " + std::to_string(jobs) + " documents side by side" : "")
              << "; SIGTERM or Ctrl-C stops\n";
    {
      std::unique_lock<std::mutex> lock(stop_mutex);
      // The predicate covers spurious wakeups and a signal that arrived before the wait began.
      stop_signal.wait(lock, [&] { return stop; });
    }
    // The document in progress is finished, so a stop never leaves a document half-done.
    report("veltrane: stopping after the document in progress; a second Ctrl-C or SIGTERM stops at once");
    service.Stop(false);  // a word processor still warming up is handed back first, then quit with the rest
    // The value from Closing() is kept in a local, so it lives until this function returns.
    const auto closing = forced.Closing();
    report("veltrane: stopped; " + totals());
    // An orderly stop exits with 0, even when documents failed.
    return 0;
  } catch (const std::exception& e) {
    // Failures while building converters, preparing them or starting the service end here.
    std::cerr << "veltrane: " << e.what() << "\n";
    return batch_exit_code::kUnexpectedFailure;
  }
}

}  // namespace veltrane::app
