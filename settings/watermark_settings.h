#pragma once
// The global page selection that the watermark drawers consult.

#include "settings/base_settings.h"

namespace veltrane::settings {

class TpdfWatermarkSettings : public TBaseSettings {
 public:
  TpdfWatermarkSettings();
  ~TpdfWatermarkSettings() override { SaveOnDestroy(); }
  const std::vector<PropertyInfo>& Properties() const override;

  bool PageSet = false;   // a page selection is in force
  bool PageNo = false;    // by page range rather than by parity
  bool PageOdd = false;
  bool PageEven = false;
  int32_t PageBegin = 0;
  int32_t PageEnd = 0;
  std::string PageRange;
  bool cmisBackup = true;  // shares its stored value with TSecuritySet
  bool cmbackuptoDir = false;
  std::string cmbackuppath;  // shared too
};

}  // namespace veltrane::settings
