#include "app/hotdir_command_line.h"

#include <iostream>
#include <condition_variable>
#include <mutex>

#include "app/batch_command_line.h"
#include "app/program_document_converter.h"
#include "app/signal_cancel.h"
#include "convert/ghostscript.h"
#include "convert/office_supply.h"
#include "settings/application_settings.h"

namespace veltrane::app {
namespace fs = std::filesystem;

namespace {

// The batch run's conversion of one document: print, then the output settings.
class HotFileFromProgram : public hotdir::HotFileConverter {
 public:
  explicit HotFileFromProgram(ProgramDocumentConverter& converter) : converter_(converter) {}
  bool ConvertFile(const fs::path& document, const fs::path& output, const std::atomic<bool>& cancel,
                   std::string* reason) override {
    return converter_.Convert(fs::absolute(document), output, cancel, reason) &&
           converter_.PostProcess(output, true, reason);
  }
  void Finish() override { converter_.Finish(); }

 private:
  ProgramDocumentConverter& converter_;
};

}  // namespace

std::optional<hotdir::HotFolderOptions> ParseHotDirArguments(const std::vector<std::string>& args,
                                                             const settings::TSecuritySet& s, std::string* error) {
  hotdir::HotFolderOptions o;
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
  const auto options = ParseHotDirArguments(args, settings->security, &error);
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
    ProgramDocumentConverter converter(*settings);
    converter.Prepare();
    // The word processor starts now, not when the first document arrives.
    convert::GiveBackOffice(convert::TakeOffice(std::chrono::seconds(settings->security.hTimeout)));
    HotFileFromProgram files(converter);
    std::mutex out;
    hotdir::HotFolderService service(files, [&out](const std::string& line) {
      std::lock_guard<std::mutex> lock(out);
      std::cerr << line << std::endl;
    });
    service.Start(*options);
    std::cerr << "veltrane: watching " << options->input.string() << (options->subfolders ? " and its subfolders" : "")
              << " -> " << options->output.string() << "; log in " << options->log.string()
              << "; SIGTERM or Ctrl-C stops\n";
    {
      std::unique_lock<std::mutex> lock(stop_mutex);
      stop_signal.wait(lock, [&] { return stop; });
    }
    // The document in progress is finished, so a stop never leaves a document half-done.
    std::cerr << "veltrane: stopping after the document in progress\n";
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
