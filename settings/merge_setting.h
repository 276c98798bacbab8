#pragma once
// Viewer options of the output PDF and the watermark switch.

#include <limits>

#include "settings/base_settings.h"

namespace veltrane::settings {

class TMergeSetting : public TBaseSettings {
 public:
  TMergeSetting();
  ~TMergeSetting() override { SaveOnDestroy(); }
  const std::vector<PropertyInfo>& Properties() const override;

  bool ifWatermark = false;  // apply the checked watermarks
  bool ogMakeOddDocumentToEven = false;
  bool olHidetoolbar = false;
  bool olHidemenubar = false;
  bool olHideWindowUI = false;
  bool olFitWindowToPage = false;
  bool olCenterWindow = false;
  bool olFullScreen = false;
  bool olDisplayDocumentTitle = false;
  int32_t olPageMode = 0;  // 0 page only, 1 bookmark panel, 2 thumbnail panel
  int32_t olOpenPage = 1;
  int32_t olOpenZoom = 0;  // index into the zoom table
  // Derived from olOpenZoom; the largest value means "not derived yet". Never stored.
  int32_t olOpenZoomValue = std::numeric_limits<int32_t>::max();
  bool otFromBookmark = false;
  int32_t otInsertPage = 1;
  std::string otInsertPageName;
  std::string otTemplate;
  int32_t otMaxLevel = std::numeric_limits<int32_t>::max();
  std::string otLevelSizes;
  std::string otLevelColors;
  double otLeft = 72.0;
  double otTop = 72.0;
  double otRight = 72.0;
  double otBottom = 72.0;
  double otGap = 14.0;
  double oiDefaultDPI = 300.0;
};

}  // namespace veltrane::settings
