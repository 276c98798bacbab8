#pragma once
// ImageWatermark: a picture stored in the watermark (Base64). Held and stored here; drawn by the
// image drawer.

#include <string>

#include "watermark/watermark_link.h"

namespace veltrane::watermark {

class ImageWatermark : public TLinkedWatermarkSettings {
 public:
  ImageWatermark();
  const std::vector<settings::PropertyInfo>& Properties() const override;

  std::string ImageSteam;  // the picture file's bytes, Base64
  Twmlayout Layout = wm_origin;
  bool Istile = false;
  int32_t imagewidth = 0, imageheight = 0;
  int32_t Rotation = 0;
  bool TransEnable = false;
  int32_t TransColor = 0xFFFFFF;
  bool GifType = false;
};

}  // namespace veltrane::watermark
