/*
 * Runs the hot folder: DirectoryMonitor reports arriving files, those with word-processor
 * extensions go to the pending queue, and one worker thread per converter takes ready files. Each
 * worker converts its file to a PDF in the output folder, logs the outcome and may delete the
 * source. progress_mutex_ guards in_progress_, the outcome records and the stop record, so Stop,
 * Abandon and the workers write each record once. Start checks the folders before anything runs,
 * and Stop ends the monitor first, then wakes and joins the workers. Abandon marks the work in
 * progress as cancelled without waiting for it.
 */
#include "hotdir/hot_folder_service.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <system_error>

#include "hotdir/file_logs.h"
#include "pdf/content/engine.h"
#include "platform/diagnostic_log.h"
#include "settings/language.h"

namespace veltrane::hotdir {
namespace fs = std::filesystem;

namespace {

std::string Message(int n, const std::string& fallback) {
  const std::string& text = settings::LangString(n);
  // A missing language entry gives empty text, so the English fallback is used.
  return text.empty() ? fallback : text;
}

// The folder with its links and dots resolved, for comparing folders by what they are.
fs::path Resolved(const fs::path& p) {
  std::error_code ec;
  // weakly_canonical resolves links in the part of the path that exists; on error the absolute
  // path is only tidied lexically.
  const fs::path r = fs::weakly_canonical(fs::absolute(p), ec);
  return ec ? fs::absolute(p).lexically_normal() : r;
}

bool SameOrInside(const fs::path& inner, const fs::path& outer) {
  // True when every component of outer matches the start of inner. The second case handles a
  // trailing separator: "/in/" ends in an empty component, so "/in/out" checked against "/in/"
  // mismatches only at that last empty one and still counts as inside.
  const auto [o, i] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
  return o == outer.end() || (std::next(o) == outer.end() && o->empty());
}

// A PDF that loads and has a page: only then may its source go.
bool PdfHasPages(const fs::path& pdf) {
  try {
    pdf::TPDFEngine engine;
    // A PDF that throws while loading counts as having no pages, so its source stays.
    return engine.LoadFromFile(pdf.string()) && engine.PageCount() > 0;
  } catch (...) {
    return false;
  }
}

std::string FailedMessage(const std::string& name, const std::string& reason) {
  using settings::LangString;
  // Unlike the other messages, the word "Failed" is fixed text and does not come from the language
  // table.
  return settings::FormatMessage(LangString(100), {LangString(140), "Failed: " + name + " (" + reason + ")", "", ""});
}

}  // namespace

bool IsHotDocumentName(const std::string& name) {
  // Names starting with "~$" and names of fewer than two characters are never converted.
  if (name.size() < 2 || name.rfind("~$", 0) == 0) return false;
  std::string ext = fs::path(name).extension().string();
  // The extension is compared lower-cased, so "Letter.DOCX" is taken.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".doc" || ext == ".docx" || ext == ".dot" || ext == ".wri" || ext == ".rtf" || ext == ".txt";
}

std::string LoggedName(const std::string& name) {
  std::string out = name;
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return out;
}

HotFolderService::HotFolderService(HotFileConverter& converter, std::function<void(const std::string&)> report)
    : HotFolderService(std::vector<HotFileConverter*>{&converter}, std::move(report)) {}

HotFolderService::HotFolderService(std::vector<HotFileConverter*> converters,
                                   std::function<void(const std::string&)> report)
    : converters_(std::move(converters)),
      report_(std::move(report)),
      monitor_([this](const std::string& path) {
        // Runs on the monitor's thread; Start creates pending_ before it starts the monitor that
        // calls this.
        if (IsHotDocumentName(fs::path(path).filename().string())) pending_->Offer(path);
      }) {
  if (converters_.empty()) throw std::invalid_argument("the hot folder needs a converter");
}

HotFolderService::~HotFolderService() {
  try {
    // A destructor must not throw, so stop failures are swallowed; Stop(true) cancels the current
    // conversions.
    Stop(true);
  } catch (...) {
  }
}

void HotFolderService::Report(const std::string& line) {
  // Workers and the caller report from different threads, and one lock keeps the callback's calls
  // apart.
  std::lock_guard<std::mutex> lock(report_mutex_);
  if (report_) report_(line);
}

void HotFolderService::JoinWorkers() {
  for (auto& worker : workers_)
    if (worker.joinable()) worker.join();
  workers_.clear();
}

void HotFolderService::Start(const HotFolderOptions& options) {
  // A second Start while running does nothing, even when its options differ.
  if (running_) return;
  // A file still converting from the last start finishes before anything else begins.
  JoinWorkers();
  std::error_code ec;
  if (options.input.empty() || !fs::is_directory(options.input, ec))
    throw std::runtime_error(Message(36, "The input folder does not exist."));
  if (options.output.empty() || !fs::is_directory(options.output, ec))
    throw std::runtime_error(Message(37, "The output folder does not exist."));
  if (options.log.empty() || !fs::is_directory(options.log, ec))
    throw std::runtime_error(Message(83, "The log folder does not exist."));
  // Compared as folders, not as lower-cased text: "/in2" is not inside "/in", "/In" is not "/in".
  if (SameOrInside(Resolved(options.output), Resolved(options.input)))
    throw std::runtime_error(settings::FormatMessage(
        Message(38, "The folder \"%s\" cannot be used: the output folder must not be the input folder or lie inside it."),
        {options.output.string()}));

  options_ = options;
  // Created once and kept across restarts, so the quiet setting of the first Start stays.
  if (!pending_) pending_ = std::make_unique<PendingFiles>(options.quiet);
  stop_ = false;
  cancel_ = false;
  // This may throw; running_ is then still false and no start record has been written.
  monitor_.Start(options_.input, options_.subfolders, options_.polling);
  {
    std::lock_guard<std::mutex> lock(progress_mutex_);
    TFileLogs::WriteHotDirectoryLog(options_.log, HotDirectoryStartedMessage());
    stop_recorded_ = false;
  }
  running_ = true;
  try {
    // One worker per converter, so each converter is used by only one thread.
    for (HotFileConverter* converter : converters_) workers_.emplace_back([this, converter] { Work(*converter); });
  } catch (...) {
    Stop(true);  // no thread: the workers started so far end, the stop record closes the start
    throw;
  }
}

void HotFolderService::Stop(bool cancel_current) {
  if (!running_) return;
  monitor_.Stop();
  stop_ = true;  // first, so a worker freed by the cancel takes no other file
  if (cancel_current) cancel_ = true;
  // Wakes the workers waiting for a ready file, so they see stop_ and end.
  pending_->Wake();
  JoinWorkers();
  running_ = false;
  for (HotFileConverter* converter : converters_) {
    // Each converter is finished even when an earlier one fails.
    try {
      converter->Finish();
    } catch (...) {
    }
  }
  std::lock_guard<std::mutex> lock(progress_mutex_);
  // The stop record is written only once: after Abandon has written it, or after an earlier Stop,
  // nothing more is written.
  if (abandoned_ || stop_recorded_) return;
  stop_recorded_ = true;
  TFileLogs::WriteHotDirectoryLog(options_.log, HotDirectoryStoppedMessage());
}

void HotFolderService::Abandon() {
  // Sets the flags but joins no thread; workers still converting see abandoned_ when they finish
  // and record nothing themselves.
  stop_ = true;
  cancel_ = true;
  std::lock_guard<std::mutex> lock(progress_mutex_);
  if (abandoned_) return;
  abandoned_ = true;
  if (stop_recorded_) return;  // stopped already; nothing is in progress
  for (const auto& [source, file] : in_progress_)
    RecordOutcome(source, file.name, file.output, false, settings::LangString(116));
  stop_recorded_ = true;
  WriteLog(HotDirectoryStoppedMessage());
}

void HotFolderService::DiscardAbandoned() {
  std::lock_guard<std::mutex> lock(progress_mutex_);
  if (!abandoned_) return;
  for (const auto& entry : in_progress_) {
    const InProgress& file = entry.second;
    std::error_code ec;
    // The output's time before conversion was recorded. An output with the same time was not
    // touched and stays, while one that had no time recorded because it did not exist is removed
    // if it exists now.
    const auto written = fs::last_write_time(file.output, ec);
    if (!ec && written != file.output_before) fs::remove(file.output, ec);
  }
}

void HotFolderService::RecordOutcome(const std::string& source, const std::string& name, const fs::path& output,
                                     bool ok, const std::string& reason) {
  if (ok) {
    ++converted_;
    Report("veltrane: converted: " + source + " -> " + output.string());
  } else {
    ++failed_;
    Report("veltrane: failed: " + source + ": " + reason);
  }
  // Both the name and the reason pass through LoggedName before they reach the log.
  WriteLog(ok ? HotDirectoryConvertedMessage(LoggedName(name)) : FailedMessage(LoggedName(name), LoggedName(reason)));
}

void HotFolderService::WriteLog(const std::string& message) {
  // A log that cannot be written is reported, not thrown, so one failed write does not end a
  // worker.
  try {
    TFileLogs::WriteHotDirectoryLog(options_.log, message);
  } catch (const std::exception& e) {
    Report(std::string("veltrane: ") + e.what());
  }
}

void HotFolderService::Work(HotFileConverter& converter) {
  // A failed warm-up is reported, and the worker still takes files.
  if (!stop_) {
    try {
      converter.WarmUp();
    } catch (const std::exception& e) {
      Report(std::string("veltrane: the word processor could not be prepared: ") + e.what());
    } catch (...) {
      Report("veltrane: the word processor could not be prepared");
    }
  }
  while (auto file = pending_->WaitForReady(stop_)) {
    bool taken = true;
    try {
      // Handle returns false only when the forced stop came before the conversion began.
      taken = Handle(*file, converter);
    } catch (const std::exception& e) {
      Report("veltrane: " + file->path + ": " + e.what());
    } catch (...) {
      Report("veltrane: " + file->path + ": unexpected failure");
    }
    // The file's handling always ends here, so the next one follows. One the forced stop came
    // before waits again: it still counts as arrived but not converted.
    if (taken) pending_->Done(*file);
    else pending_->PutBack(*file);
  }
}

fs::path HotFolderService::OutputFor(const std::string& source) {
  std::lock_guard<std::mutex> lock(names_mutex_);
  const auto known = outputs_.find(source);
  if (known != outputs_.end()) return known->second;
  const std::string stem = fs::path(source).stem().string();
  fs::path path = options_.output / (stem + ".pdf");
  // Outputs already taken by other sources get a number. For example, "a.doc" gives "a.pdf", then
  // "a.txt" gives "a (2).pdf" and the next gives "a (3).pdf". A source seen before keeps its first
  // output, so a file that is reported again overwrites its own PDF.
  for (int n = 2; !used_outputs_.insert(path.string()).second; ++n)
    path = options_.output / (stem + " (" + std::to_string(n) + ").pdf");
  outputs_.emplace(source, path);
  return path;
}

bool HotFolderService::Handle(const ReadyFile& file, HotFileConverter& converter) {
  const std::string name = fs::path(file.path).filename().string();
  platform::WriteDiagnosticLog("Veltrane:-open" + std::string(37, '-') + "> : " + file.path);
  const fs::path output = OutputFor(file.path);
  {
    std::lock_guard<std::mutex> lock(progress_mutex_);
    if (abandoned_) return false;
    std::error_code none;
    // The output's time before converting, or none when the output does not exist yet;
    // DiscardAbandoned compares against it.
    const auto before = fs::last_write_time(output, none);
    in_progress_[file.path] = {name, output, none ? std::nullopt : std::optional(before)};
  }
  std::string reason;
  bool ok = false;
  try {
    // cancel_ is passed so the converter can see a cancelling stop while it works.
    ok = converter.ConvertFile(file.path, output, cancel_, &reason);
  } catch (const std::exception& e) {
    reason = e.what();
  }
  {
    std::lock_guard<std::mutex> lock(progress_mutex_);
    if (abandoned_) return true;  // recorded as cancelled by the forced stop
    in_progress_.erase(file.path);
    RecordOutcome(file.path, name, output, ok, reason);
  }
  // The source goes only for a PDF that loads with pages, and only when nobody changed or
  // replaced the source since it was taken.
  if (ok && options_.delete_source && PdfHasPages(output)) {
    // The source's state when it was taken is compared with its present state, so a changed or
    // replaced source is kept.
    const auto now = RegularFileState(file.path);
    if (now && *now == file.state && ::unlink(file.path.c_str()) != 0)
      Report("veltrane: cannot delete " + file.path);
  }
  return true;
}

}  // namespace veltrane::hotdir
