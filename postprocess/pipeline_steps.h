#pragma once
// The post-processing steps on a TPDFEngine, with the settings they read.
//
//   PipelineSources sources{&settings.app, &settings.merge, &settings.security,
//                           &output.page_number, &output.properties, &output.security, headings};
//   EngineSteps steps(sources);
//   RunPipeline(PipelineOrder::Batch, pdf, steps, log);

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "postprocess/outline_tree.h"
#include "postprocess/pipeline.h"
#include "watermark/apply_context.h"
#include "watermark/watermark_list.h"

namespace veltrane::pdf {
class TPDFEngine;
}
namespace veltrane::settings {
class TAPPSettings;
class TMergeSetting;
class TSecuritySet;
}  // namespace veltrane::settings

namespace veltrane::postprocess {

class TPageNumber;
class TPDFProperties;
class TPDFSecurity;

// What the steps read. The objects belong to the settings and the output settings; the
// pipeline owns none of them. Null appliers leave their step out.
struct PipelineSources {
  const settings::TAPPSettings* app = nullptr;        // several pages per sheet
  settings::TMergeSetting* merge = nullptr;           // viewer options, ifWatermark; gets olOpenZoomValue
  const settings::TSecuritySet* security_set = nullptr;  // hBookmarkEanbled
  const TPageNumber* page_number = nullptr;
  const TPDFProperties* properties = nullptr;
  TPDFSecurity* security = nullptr;
  std::vector<HeadingRecord> headings;  // collected while printing, in document order
  watermark::TWatermarkList watermarks;                  // the checked ones, in list order
  watermark::GlobalPageSelection watermark_pages;        // the program-wide page selection
  std::function<void(const std::string&)> log;            // lines for the diagnostic log
};

class EngineSteps : public PipelineSteps {
 public:
  explicit EngineSteps(const PipelineSources& sources);
  ~EngineSteps() override;

  bool Open(const std::filesystem::path& pdf) override;
  void LayOutSheets() override;
  void NumberPages() override;
  void WriteProperties() override;
  void ApplyViewerSettings() override;
  void ApplyWatermarks(const std::filesystem::path& output) override;
  void BuildBookmarks() override;
  void ApplySecurity() override;
  bool Save(const std::filesystem::path& to) override;
  // Why Open failed, in the reader's words ("" after it succeeded).
  const std::string& OpenError() const { return openError_; }

 private:
  const PipelineSources& sources_;
  std::unique_ptr<pdf::TPDFEngine> engine_;
  std::string openError_;
};

}  // namespace veltrane::postprocess
