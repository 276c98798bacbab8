#pragma once
// TextWatermark: a text stamped on the selected pages, with macros expanded when applied; at a
// grid position, scaled to the margin area or tiled, optionally with a shadow, a highlight box
// and a link.

#include <string>

#include "watermark/apply_context.h"
#include "watermark/watermark_link.h"

namespace veltrane::watermark {

class TextWatermark : public TLinkedWatermarkSettings {
 public:
  TextWatermark();
  ~TextWatermark() override = default;
  const std::vector<settings::PropertyInfo>& Properties() const override;

  bool TextList = false;  // one line per page: page n shows line n
  std::string Text = "ko-ra watermark";
  int32_t StandardFont = 4;  // 0-13 a standard font, otherwise the TrueType font fontname
  std::string fontname = "Tahoma";
  int32_t fontcolor = 0xFF0000;  // Windows colour: red in the low byte
  int32_t fontsize = 24;         // points; the absolute value counts
  int32_t fontstyle = 0;         // FontStyleBits; the editor's preview only
  bool highlight = false;
  int32_t highlightColor = 0xFFFFFF;
  int32_t Rotation = 0;  // degrees, counter-clockwise
  Twmlayout Layout = wm_fit;
  bool IsTile = false;
  int32_t Tilew = 5;
  int32_t Tileh = 5;
  bool Embed = true;  // TrueType: embed a subset of the characters drawn
  bool Shadowuse = false;
  int32_t Shadowopacity = 100;
  int32_t shadowangle = 30;
  double shadowdistance = 10.0;
  int32_t shadowColor = 0x808080;
  TDateMethod DTDateMethod = dm_syslong;
  std::string DTDateFormat;
  TTimeMethod DTTimeMethod = tm_systime;
  std::string DtTimeFormat;

  // Draws on the selected pages of the engine's selected document, moved by (dx, dy) points.
  // The settings stay as they are (the shadow is drawn from a copy).
  bool Draw(pdf::TPDFEngine& engine, const ApplyContext& context, double dx = 0, double dy = 0) const;
};

}  // namespace veltrane::watermark
