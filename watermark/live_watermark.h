#pragma once
// TliveWatermark: a text field per selected page that a document script fills with the date and
// time of viewing. Held and stored here; drawn by the dynamic drawer.

#include <string>

#include "watermark/watermark_settings.h"

namespace veltrane::watermark {

class TliveWatermark : public TWatermarkSettings {
 public:
  TliveWatermark();
  const std::vector<settings::PropertyInfo>& Properties() const override;

  std::string LiveFormat = "print at:{mm-dd-yy}";  // date patterns in braces
  int32_t LiveposX = 0, LiveposY = 0;
  bool LiveBorder = true;
  int32_t BorderColor = 14333120;
  int32_t BorderWidth = 1;
  int32_t BorderStyle = 0;
  bool NeedFillColor = true;
  int32_t BorderFillColor = 14333120;
  int32_t LiveFont = 0;  // standard font 0-13
  int32_t LiveFontSize = 24;
  int32_t LiveFontColor = 0xFF0000;  // -1 draws black
};

}  // namespace veltrane::watermark
