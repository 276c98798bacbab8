#pragma once
// TliveWatermark: a text field per selected page that a document script fills with the date and
// time of viewing. Held and stored here; drawn by the dynamic drawer.

#include <functional>
#include <string>

#include "watermark/apply_context.h"
#include "watermark/watermark_settings.h"

namespace veltrane::pdf {
class TPDFEngine;
}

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

  // A read-only text field named prefix_p on each selected page p, and the document-open script
  // that fills them with the date of opening. Throws std::runtime_error when the open action
  // cannot be set.
  bool Draw(pdf::TPDFEngine& engine, const ApplyContext& context) const;
};

// The field-name prefix of a dynamic watermark: "mydate" and a number 0-99998 from `draw` in 15
// digits, drawn again while fields of the document (an earlier dynamic watermark's) carry it;
// empty when 1000 draws found none free.
std::string FreeLivePrefix(pdf::TPDFEngine& engine, const std::function<int()>& draw);

}  // namespace veltrane::watermark
