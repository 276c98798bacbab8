#pragma once
// PdfWatermark: pages of a PDF file stored in the watermark (Base64). Held and stored here; drawn
// by the PDF-page drawer.

#include <string>

#include "watermark/watermark_settings.h"

namespace veltrane::watermark {

class PdfWatermark : public TWatermarkSettings {
 public:
  PdfWatermark();
  const std::vector<settings::PropertyInfo>& Properties() const override;

  int32_t curPage = 1;
  std::string pdfsteam;  // the watermark PDF's bytes, Base64
  bool allpage = true;
  std::string pdfpagerange;
  Twmlayout Layout = wm_fit;
  int32_t pdfWidth = 0, pdfheight = 0;
};

}  // namespace veltrane::watermark
