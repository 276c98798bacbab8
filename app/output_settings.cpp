/*
 * Fills OutputSettings from the registry and the watermark files, and turns it into pipeline
 * sources for one document. Load must run before Sources, because Sources hands out pointers to
 * these members and to the caller's settings. Both must therefore outlive the returned sources,
 * which copy only the headings, the checked watermark list and the watermark page selection.
 */
#include "app/output_settings.h"

#include "platform/diagnostic_log.h"
#include "platform/locations.h"
#include "platform/registry.h"
#include "settings/application_settings.h"

namespace veltrane::app {

BookmarkGroup LoadBookmarkGroup() {
  BookmarkGroup g;
  platform::Registry reg(platform::Hive::CurrentUser);
  // A missing key leaves every flag false.
  if (!reg.OpenKeyReadOnly("Software\\tarnwick3d\\Quillet\\BookMark")) return g;
  // A missing value reads as 0; any nonzero value counts as set.
  auto flag = [&reg](const char* name) { return reg.ReadDWord(name).value_or(0) != 0; };
  g.Bookmark = flag("Bookmark");
  g.PDFWithNoBookmark = flag("PDFWithNoBookmark");
  g.ImageFile = flag("ImageFile");
  g.PDFWithNoBookmarkNoExtName = flag("PDFWithNoBookmarkNoExtName");
  g.ImageFileNoExtName = flag("ImageFileNoExtName");
  g.UseFileNameAsRoot = flag("UseFileNameAsRoot");
  g.Collapse = flag("Collapse");
  return g;
}

void OutputSettings::Load() {
  // Prepared first because LoadWatermarks reads the list file this returns.
  watermark_files = PrepareWatermarkFiles(platform::AppDataFolder(), platform::ProgramFolder());
  properties.LoadFromRegistry();
  security.LoadFromRegistry();
  bookmark_group = LoadBookmarkGroup();
  page_number.LoadFromRegistry();
  watermarks = LoadWatermarks(watermark_files);
  // Each unreadable entry is logged with the list file's path, and loading carries on.
  for (const auto& error : watermarks.errors)
    platform::WriteDiagnosticLog("Veltrane:-Watermark list " + watermark_files.list_file.string() + ": " + error);
}

postprocess::PipelineSources OutputSettings::Sources(settings::ApplicationSettings& settings,
                                                     std::vector<postprocess::HeadingRecord> headings) {
  postprocess::PipelineSources sources;
  // Pointers, not copies: the pipeline sees the caller's settings objects directly.
  sources.app = &settings.app;
  sources.merge = &settings.merge;
  sources.security_set = &settings.security;
  sources.page_number = &page_number;
  sources.properties = &properties;
  sources.security = &security;
  sources.headings = std::move(headings);
  sources.watermarks = watermarks.Checked();  // the entries are shared, not copied
  // A copy: drawing never changes the program's settings.
  const settings::TpdfWatermarkSettings& global = settings.watermark;
  // Only the page selection is taken from the global watermark settings.
  sources.watermark_pages = {global.PageNo, global.PageRange, global.PageOdd, global.PageEven};
  sources.log = [](const std::string& line) { platform::WriteDiagnosticLog(line); };
  return sources;
}

}  // namespace veltrane::app
