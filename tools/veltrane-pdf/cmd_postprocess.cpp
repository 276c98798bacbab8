// veltrane-pdf postprocess IN [OUT]: applies the current output settings to a PDF you already
// have, as the batch run does to a printed one. Without OUT the file is processed in place.
// A PDF has no collected headings, so its own bookmarks are kept.
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "app/output_settings.h"
#include "command_registry.h"
#include "pdf/core/document.h"
#include "platform/atomic_file.h"
#include "postprocess/pipeline.h"
#include "postprocess/pipeline_steps.h"
#include "settings/application_settings.h"

namespace fs = std::filesystem;

namespace {

// The reason the other commands give for a file the pipeline could not open.
std::string WhyNotOpened(const fs::path& in) {
  veltrane::pdf::TPDFDocument doc;
  if (!doc.LoadFromFile(in.string())) return doc.LastErrorText();
  const std::string reason = doc.CannotChangeReason();
  return reason.empty() ? "cannot read it as a PDF file" : reason;
}

int RunPostprocess(const std::vector<std::string>& args) {
  if (args.empty() || args.size() > 2 || args[0] == "--help") {
    std::cerr << "usage: veltrane-pdf postprocess IN [OUT]\n";
    return !args.empty() && args[0] == "--help" ? 0 : 2;
  }
  const fs::path in = args[0];
  const fs::path out = args.size() == 2 ? fs::path(args[1]) : in;
  std::error_code ec;
  if (!fs::is_regular_file(in, ec)) {
    std::cerr << "veltrane-pdf postprocess: " << in.string() << ": no such file\n";
    return 1;
  }
  try {
    veltrane::settings::ApplicationSettings settings(veltrane::settings::SettingsAccess::ReadOnly);
    veltrane::app::OutputSettings output;
    output.Load();
    auto sources = output.Sources(settings, {});
    sources.security_set = nullptr;  // no headings: leave the document's own bookmarks alone
    // The checked watermarks come with the sources; what goes wrong with them is said here.
    for (const auto& error : output.watermarks.errors)
      std::cerr << "veltrane-pdf postprocess: " << output.watermark_files.list_file.string() << ": " << error << "\n";
    sources.log = [](const std::string& line) { std::cerr << "veltrane-pdf postprocess: " << line << "\n"; };
    veltrane::postprocess::EngineSteps steps(sources);

    // A copy of the input beside the output, renamed over it only when processing succeeded.
    veltrane::platform::AtomicFile work(fs::absolute(out), 0600);
    if (!work.CopyFrom(in)) throw std::runtime_error("cannot copy it beside " + out.string());
    const auto result = veltrane::postprocess::RunPipeline(veltrane::postprocess::PipelineOrder::Batch, work.path(),
                                                           steps, [](const std::string&) {});
    if (result != veltrane::postprocess::PipelineResult::Saved) {
      std::cerr << "veltrane-pdf postprocess: " << in.string() << ": "
                << (result == veltrane::postprocess::PipelineResult::NotOpened ? WhyNotOpened(in)
                                                                               : "cannot write the processed file")
                << "\n";
      return 1;
    }
    if (!work.Commit())
      throw std::runtime_error("cannot replace " + fs::absolute(out).string() + ": " + work.error().message());
  } catch (const std::exception& e) {
    std::cerr << "veltrane-pdf postprocess: " << in.string() << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

VELTRANE_PDF_COMMAND(postprocess, "postprocess IN [OUT]",
                     "apply the current output settings to a PDF, as a batch run does", RunPostprocess);
