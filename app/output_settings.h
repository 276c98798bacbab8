#pragma once
// The output settings that every conversion reads: the page-number, document-properties and
// security appliers, the bookmark group and the watermark list with its check states. Loaded
// once, in the order the options dialog loads them when it is created; the command line, the
// batch run and the hot folder read them, and the options dialog edits them.
//
//   OutputSettings output;
//   output.Load();
//   auto sources = output.Sources(*settings::CurrentSettings(), headings);

#include <vector>

#include "app/output_settings_watermarks.h"
#include "postprocess/page_number.h"
#include "postprocess/pipeline_steps.h"
#include "postprocess/properties.h"
#include "postprocess/security.h"

namespace veltrane::settings {
class ApplicationSettings;
}

namespace veltrane::app {

// "Software\tarnwick3d\Quillet\BookMark": read at load, never written, not used by any step.
struct BookmarkGroup {
  bool Bookmark = false;
  bool PDFWithNoBookmark = false;
  bool ImageFile = false;
  bool PDFWithNoBookmarkNoExtName = false;
  bool ImageFileNoExtName = false;
  bool UseFileNameAsRoot = false;
  bool Collapse = false;
};
BookmarkGroup LoadBookmarkGroup();

class OutputSettings {
 public:
  // Prepares the application-data folder, then loads the properties, security, bookmark and
  // page-number groups and the watermark list with its check states.
  void Load();

  // What the pipeline reads for one document: these appliers, the settings objects, the checked
  // watermarks and the headings collected while printing it. Watermarks that fail are logged to
  // the diagnostic log.
  postprocess::PipelineSources Sources(settings::ApplicationSettings& settings,
                                       std::vector<postprocess::HeadingRecord> headings);

  postprocess::TPageNumber page_number;
  postprocess::TPDFProperties properties;
  postprocess::TPDFSecurity security;
  BookmarkGroup bookmark_group;
  WatermarkFiles watermark_files;
  CheckedWatermarks watermarks;  // in list order, with their check states
};

}  // namespace veltrane::app
