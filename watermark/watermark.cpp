/*
 * Ties each watermark kind number to its settings class and to its list-file element name. The
 * constructor builds the settings through NewSettings. Draw finds the drawer by trying dynamic
 * casts of the settings in turn. ElementName and KindOfElement look up the kKinds table in either
 * direction.
 */
#include "watermark/watermark.h"

#include <stdexcept>

#include "watermark/image_watermark.h"
#include "watermark/live_watermark.h"
#include "watermark/pdf_watermark.h"
#include "watermark/shape_watermark.h"
#include "watermark/text_watermark.h"

namespace veltrane::watermark {
namespace {

// Each kind and each element name appears once, so both lookups have a single match.
constexpr struct {
  int kind;
  const char* element;
} kKinds[] = {{kTextKind, "TextWM"}, {kImageKind, "IamgeWM"}, {kShapeKind, "ShapeWM"},
              {kPdfKind, "PDFWM"},   {kLiveKind, "DynamicWM"}};

std::unique_ptr<TWatermarkSettings> NewSettings(int kind) {
  switch (kind) {
    case kTextKind: return std::make_unique<TextWatermark>();
    case kImageKind: return std::make_unique<ImageWatermark>();
    case kShapeKind: return std::make_unique<ShapeWatermark>();
    case kPdfKind: return std::make_unique<PdfWatermark>();
    case kLiveKind: return std::make_unique<TliveWatermark>();
    // Kind 2 and any number outside the enumeration end here, so a constructed TWaterMark always
    // has settings.
    default: throw std::invalid_argument("no watermark kind " + std::to_string(kind));
  }
}

}  // namespace

TWaterMark::TWaterMark(std::string name, int kind)
    : Name(std::move(name)), kind_(kind), settings_(NewSettings(kind)) {}

bool TWaterMark::Draw(pdf::TPDFEngine& engine, const ApplyContext& context) const {
  if (const auto* text = As<TextWatermark>()) return text->Draw(engine, context);
  if (const auto* live = As<TliveWatermark>()) return live->Draw(engine, context);
  if (const auto* image = As<ImageWatermark>()) return image->Draw(engine, context);
  if (const auto* shape = As<ShapeWatermark>()) return shape->Draw(engine, context);
  if (const auto* pdf = As<PdfWatermark>()) return pdf->Draw(engine, context);
  context.Log(std::string("Veltrane:-Watermark \"") + Name + "\": " + ElementName(kind_) +
              " watermarks cannot be drawn by this version");
  return false;
}

const char* TWaterMark::ElementName(int kind) {
  for (const auto& k : kKinds)
    if (k.kind == kind) return k.element;
  // An empty name makes ToText skip the entry.
  return "";
}

int TWaterMark::KindOfElement(std::string_view name) {
  for (const auto& k : kKinds)
    if (name == k.element) return k.kind;
  return -1;
}

}  // namespace veltrane::watermark
