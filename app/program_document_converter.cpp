/*
 * Runs one windowless conversion through Prepare, Convert, PostProcess, Merge and Finish. The
 * constructor copies the live settings into a snapshot, and Convert, PostProcess and Merge read
 * only that snapshot, so later changes reach a document only after TakeSettingsSnapshot. Convert
 * prints through the virtual printer with the ConversionState member, which holds the hand-off
 * folder and the document in flight. PostProcess can pass that same state on for headings.
 * PostProcess and Merge queue on one process-wide mutex around the PDF engine, and the destructor
 * ends with Finish.
 */
#include "app/program_document_converter.h"

#include <mutex>
#include <stdexcept>

#include "app/command_line_services.h"
#include "app/output_pipeline.h"
#include "convert/child_process.h"
#include "convert/conversion_state.h"
#include "convert/ghostscript.h"
#include "convert/handoff.h"
#include "convert/office_supply.h"
#include "convert/print_job.h"
#include "convert/printer_setup.h"
#include "convert/word_client.h"
#include "pdf/content/engine.h"
#include "platform/printer_table.h"
#include "settings/application_settings.h"
#include "settings/language.h"

namespace veltrane::app {
namespace fs = std::filesystem;

// The snapshot is taken here, so Convert works without a separate call. live_ is held by reference
// and must outlive the converter, because later snapshots read it.
ProgramDocumentConverter::ProgramDocumentConverter(const settings::ApplicationSettings& live) : live_(live) {
  TakeSettingsSnapshot();
}

// This replaces the previous snapshot. SettingsSnapshot's public constructor holds
// LockSettingsForChange while it copies, so this call waits while the options dialog is storing.
void ProgramDocumentConverter::TakeSettingsSnapshot() { snapshot_ = std::make_unique<SettingsSnapshot>(live_); }

// An exception leaving a destructor would end the program, so whatever Finish throws is dropped
// here.
ProgramDocumentConverter::~ProgramDocumentConverter() {
  try {
    Finish();
  } catch (...) {
  }
}

void ProgramDocumentConverter::Prepare() {
  // This is checked before anything is set up, so a machine without Ghostscript gets no printer
  // install or hand-off folder.
  if (convert::FindGhostscript().empty()) throw std::runtime_error("Ghostscript was not found");
  PrepareHandOffFolderWithoutWindow();
  // A fresh user's first run installs the printer, as the window's first show does.
  convert::InstallPrinterIfMissing();
  // The printer is looked up again after the install attempt, so a failed install stops Prepare
  // with a reason instead of failing at the first print.
  if (!platform::PrinterInstalled(convert::kPrinterName))
    throw std::runtime_error(std::string("the virtual printer \"") + convert::kPrinterName +
                             "\" is missing and \"printerconfig install\" did not add it");
  if (convert::OtherClientHoldsFolder()) convert::WriteHandOffFiles(convert::LocateHandOffFolderForWriting());
}

void ProgramDocumentConverter::UseOwnHandOffFolder(const std::string& name) {
  // Once HandOff is set, it stays non-empty, so Convert no longer rewrites the shared config.dat
  // output folder.
  state_.HandOff = convert::PrepareOwnHandOffFolder(name);
}

namespace {
// The output settings and the merge run one at a time, also for converters side by side: the
// printing is what takes long, and the PDF engine's steps are not made to share a process.
std::mutex engine_mutex;
}  // namespace

bool ProgramDocumentConverter::Convert(const fs::path& document, const fs::path& output,
                                       const std::atomic<bool>& cancel, std::string* reason) {
  // A print answered in its own folder needs nothing of the shared "config.dat".
  if (state_.HandOff.empty() && output.parent_path() != config_folder_) {
    // config_folder_ remembers the last folder written. For example, three documents into /out
    // write config.dat for the first one only.
    convert::SetOutputFolder(output.parent_path().string());
    config_folder_ = output.parent_path();
  }
  const auto& s = snapshot_->settings.security;
  const convert::PrintSettings print{s.hPrint, s.hMulitplepages, s.hPagerange, s.hPrintFrom, s.hPrintTo};
  convert::PrintFailure failure = convert::PrintFailure::None;
  std::string error;
  // On failure, ConvertThroughPrinter gives the kind through `failure` and the details through
  // `error`. Three kinds pick a language text, and any other kind shows the error itself.
  if (convert::ConvertThroughPrinter(state_, document, output, convert::WordOptionsFrom(s), print, &error, &cancel, &failure))
    return true;
  switch (failure) {
    case convert::PrintFailure::NotOpened: *reason = settings::LangString(118); break;
    case convert::PrintFailure::PrinterFailed: *reason = settings::LangString(106); break;
    case convert::PrintFailure::Cancelled: *reason = settings::LangString(116); break;
    default: *reason = "Failed: " + error; break;
  }
  if (reason->empty()) *reason = "Failed: " + error;  // the language file left the text out
  return false;
}

bool ProgramDocumentConverter::PostProcess(const fs::path& pdf, bool with_headings, std::string* reason) {
  // The lock is held for the whole pipeline, so a PostProcess or Merge on another converter waits
  // until the save is done.
  std::lock_guard lock(engine_mutex);
  std::string open_error;
  // with_headings hands the in-flight document's state to the pipeline. Without it, the pipeline
  // gets null.
  switch (RunOutputPipeline(snapshot_->output, snapshot_->settings, postprocess::PipelineOrder::Batch, pdf,
                            with_headings ? &state_ : nullptr, &open_error)) {
    case postprocess::PipelineResult::Saved: return true;
    case postprocess::PipelineResult::NoFile: *reason = "Failed: the printed PDF is missing"; return false;
    case postprocess::PipelineResult::NotOpened:
      *reason = "Failed: the printed PDF cannot be opened; the output settings were not applied";
      if (!open_error.empty()) *reason += " (" + open_error + ")";
      return false;
    case postprocess::PipelineResult::SaveFailed:
      *reason = "Failed: cannot save the processed PDF; the file holds the printer's output without the output settings";
      return false;
  }
  // This is reached only for a result outside the four handled cases.
  return false;
}

bool ProgramDocumentConverter::Merge(const std::vector<fs::path>& inputs, const fs::path& target,
                                     std::string* reason) {
  std::lock_guard lock(engine_mutex);
  // A fresh engine is made for each merge, so no file list or error code carries over from an
  // earlier one.
  pdf::TPDFEngine engine;
  // The merge's scratch files go beside its inputs, in the run's private folder, not in a
  // temporary folder other users can write to.
  if (!inputs.empty()) engine.SetTempFolder(inputs.front().parent_path().string());
  // Compact merging follows the snapshot's security option, and it is off when there is no
  // snapshot.
  engine.SetCompactMerge(snapshot_ && snapshot_->settings.security.hCompactOutput);
  const std::string list = "merge";
  for (const auto& in : inputs) engine.AddToFileList(list, in.string());
  // MergeFileList returns how many inputs went into the target. For example, 2 of 3 gives "stopped
  // after 2 of 3 files". An empty input list counts as success, since 0 equals 0.
  const int merged = engine.MergeFileList(list, target.string());
  engine.ClearFileList(list);
  if (merged == static_cast<int>(inputs.size())) return true;
  *reason = "Failed: the merge stopped after " + std::to_string(merged) + " of " + std::to_string(inputs.size()) +
            " files (error " + std::to_string(engine.LastErrorCode()) + ")";
  if (!engine.LastErrorText().empty()) *reason += ": " + engine.LastErrorText();
  return false;
}

// The destructor calls this as well, so a run that has already called Finish runs it twice.
void ProgramDocumentConverter::Finish() {
  convert::FreeWordObject();
  convert::EndConverterProcesses();
  convert::ShutDownOffice();
}

}  // namespace veltrane::app
