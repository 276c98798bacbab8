#include "app/output_settings.h"

#include "platform/locations.h"
#include "platform/registry.h"
#include "settings/application_settings.h"

namespace veltrane::app {

BookmarkGroup LoadBookmarkGroup() {
  BookmarkGroup g;
  platform::Registry reg(platform::Hive::CurrentUser);
  if (!reg.OpenKeyReadOnly("Software\\tarnwick3d\\Quillet\\BookMark")) return g;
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
  watermark_files = PrepareWatermarkFiles(platform::AppDataFolder(), platform::ProgramFolder());
  properties.LoadFromRegistry();
  security.LoadFromRegistry();
  bookmark_group = LoadBookmarkGroup();
  page_number.LoadFromRegistry();
  watermarks = ReadWatermarkItems(watermark_files.list_file);
  ApplyCheckStates(watermarks, watermark_files.checks_file);
}

postprocess::PipelineSources OutputSettings::Sources(settings::ApplicationSettings& settings,
                                                     std::vector<postprocess::HeadingRecord> headings) {
  return {&settings.app, &settings.merge, &settings.security, &page_number, &properties, &security,
          std::move(headings)};
}

}  // namespace veltrane::app
