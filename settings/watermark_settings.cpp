/*
 * Builds the property table of TpdfWatermarkSettings once: the base properties followed by the
 * page-selection and backup fields, each named by the string given to Prop.
 */
#include "settings/watermark_settings.h"

namespace veltrane::settings {

// Defaulted; unlike TMergeSetting's constructor it calls no Exclude.
TpdfWatermarkSettings::TpdfWatermarkSettings() = default;

const std::vector<PropertyInfo>& TpdfWatermarkSettings::Properties() const {
  using C = TpdfWatermarkSettings;
  // Initialised once on the first call and shared by every instance.
  static const std::vector<PropertyInfo> table = [] {
    auto t = BaseProperties();
    // Entries follow the base properties in the order listed here.
    t.insert(t.end(), {
        Prop("PageSet", &C::PageSet),
        Prop("PageNo", &C::PageNo),
        Prop("PageOdd", &C::PageOdd),
        Prop("PageEven", &C::PageEven),
        Prop("PageBegin", &C::PageBegin),
        Prop("PageEnd", &C::PageEnd),
        Prop("PageRange", &C::PageRange),
        Prop("cmisBackup", &C::cmisBackup),
        Prop("cmbackuptoDir", &C::cmbackuptoDir),
        Prop("cmbackuppath", &C::cmbackuppath),
    });
    return t;
  }();
  return table;
}

}  // namespace veltrane::settings
