#pragma once
// ShapeWatermark: a line through the middle of the margin area (or of a box of its own size in a
// grid cell) at an angle, a rounded box or an ellipse, outlined and optionally filled.

#include <string>

#include "watermark/apply_context.h"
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

  // Draws on the selected pages of the engine's selected document; false when a link failed.
  bool Draw(pdf::TPDFEngine& engine, const ApplyContext& context) const;
};

}  // namespace veltrane::watermark
