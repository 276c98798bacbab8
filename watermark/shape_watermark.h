#pragma once
// ShapeWatermark: a line, rounded box or ellipse. Held and stored here; drawn by the shape drawer.

#include <string>

#include "watermark/watermark_link.h"

namespace veltrane::watermark {

class ShapeWatermark : public TLinkedWatermarkSettings {
 public:
  ShapeWatermark();
  const std::vector<settings::PropertyInfo>& Properties() const override;

  TshapeType Shapetype = st_circle;
  int32_t ShapeWidth = 0, ShapeHeight = 0;
  bool IsTitle = false;
  Twmlayout Layout = wm_fit;
  int32_t Rotation = 0;
  int32_t FillColor = 0;
  bool Fill = false;
  int32_t LineColor = 0xFF0000;
  int32_t LineWeight = 2;
  TDashStyle lineDashStyle = ds_line;
  double ArcRadius = 5.0;
};

}  // namespace veltrane::watermark
