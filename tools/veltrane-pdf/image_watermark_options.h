// The image watermark of `veltrane-pdf watermark`: --image FILE [--size W,H] [--transparent
// RRGGBB] and its layout; the options it shares with the text watermark are parsed there.
#pragma once

#include <memory>
#include <string>

#include "watermark/text_watermark.h"
#include "watermark/watermark.h"

namespace veltrane::tool {

extern const char* const kImageUsage;

struct ImageOptions {
  std::string file;
  bool sized = false;
  int width = 0, height = 0;
  bool layoutGiven = false;
  watermark::Twmlayout layout = watermark::wm_fit;
  bool transparent = false;
  int32_t transparentColor = 0xFFFFFF;
};

// Takes an option of the image watermark; false when it is not one. `problem` is set for a bad value.
bool TakeImageOption(ImageOptions& image, const std::string& option, const std::string& value, std::string& problem);

// The entry the options describe; `shared` holds the pages, placement, opacity, rotation and
// link parsed for a text watermark. nullptr when the picture file cannot be read (`problem`).
std::shared_ptr<watermark::TWaterMark> MakeImageWatermark(const std::string& name, const ImageOptions& image,
                                                          const watermark::TextWatermark& shared, std::string& problem);

}  // namespace veltrane::tool
