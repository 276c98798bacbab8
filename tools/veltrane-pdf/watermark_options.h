// Options of `veltrane-pdf watermark`: those every watermark kind shares, and those of the
// PDF-page and shape kinds. Each Take* function returns "" when it took the option, else the
// problem ("unknown option ..." for an option that is not its own).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "watermark/pdf_watermark.h"
#include "watermark/shape_watermark.h"

namespace veltrane::tool {

// A finite number of at most a million in size.
bool ParseNumber(const std::string& text, double& value);
std::optional<watermark::Twmlayout> ParseLayout(const std::string& text);

// --pages, --opacity, --position, --margins: true when `option` is one of them (`problem` then
// says what was wrong with its value, or stays empty).
bool TakeCommonOption(watermark::TWatermarkSettings& w, const std::string& option, const std::string& v,
                      std::string& problem);

// --pdf FILE, --pdf-pages RANGE, --layout, --size W,H and the common options.
std::string TakePdfOption(watermark::PdfWatermark& w, const std::string& option, const std::string& v);
// --shape KIND, --layout, --rotation, --size W,H, --line-color, --line-width, --dash, --fill,
// --radius, --link and the common options.
std::string TakeShapeOption(watermark::ShapeWatermark& w, const std::string& option, const std::string& v);

// Lines of the usage text for the options above.
extern const char* const kPdfShapeUsage;

}  // namespace veltrane::tool
