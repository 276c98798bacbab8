#include "app/output_settings.h"

#include "platform/locations.h"
#include "platform/registry.h"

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
  // Properties group: joins with the properties applier.
  // Security group: joins with the security applier.
  bookmark_group = LoadBookmarkGroup();
  // Page-number group: joins with the page-number applier.
  watermarks = ReadWatermarkItems(watermark_files.list_file);
  ApplyCheckStates(watermarks, watermark_files.checks_file);
}

}  // namespace veltrane::app
