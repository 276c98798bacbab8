#pragma once
// PdfWatermark: pages of a PDF file stored in the watermark (Base64), drawn on the selected pages
// in turn (a two-page file on five pages: 1, 2, 1, 2, 1). Each page of the file is stored once in
// the document, as a form every page it lands on draws.

#include <string>

#include "watermark/apply_context.h"
#include "watermark/watermark_settings.h"

namespace veltrane::pdf {
class TPDFEngine;
}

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

  // Draws on the selected pages of the engine's selected document. False, with the document as
  // it was, when the file is missing, unreadable, encrypted or its page list does not fit.
  bool Draw(pdf::TPDFEngine& engine, const ApplyContext& context) const;
};

}  // namespace veltrane::watermark
