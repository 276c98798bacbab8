#pragma once
// ImageWatermark: a picture stored in the watermark (Base64), added once to the document and
// drawn on each selected page (image_watermark_draw.cpp).

#include <string>

#include "watermark/apply_context.h"
#include "watermark/placement.h"
#include "watermark/watermark_link.h"

namespace veltrane::pdf {
class TPDFEngine;
}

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

  // Adds the picture to the engine's selected document (once) and draws it on the selected
  // pages; false without a picture or when it cannot be read (context.log says why).
  bool Draw(pdf::TPDFEngine& engine, const ApplyContext& context) const;
};

// Where a picture of `pixelWidth` x `pixelHeight` goes on a page: its bottom-left corner before
// rotation (page units, top-left origin), its size, its angle and the link rectangle.
struct ImageDrawing {
  Point anchor;
  double width = 0, height = 0;
  int angle = 0;
  Rect link;
};
ImageDrawing PlaceImage(const ImageWatermark& w, const PagePlacement& place, double pixelWidth, double pixelHeight);

}  // namespace veltrane::watermark
