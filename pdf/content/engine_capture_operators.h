#pragma once
// Operator lines that draw a captured page, in the content writer's number format.

#include <string>
#include <string_view>

#include "pdf/core/capture_geometry.h"

namespace veltrane::pdf {

// "q", each matrix as a "cm" line, the tenth scale, "/name Do", "Q"; one
// line each, every line ending with a line feed.
std::string CapturedPageOperators(std::initializer_list<PdfMatrix> matrices, std::string_view name,
                                  int precision);

}  // namespace veltrane::pdf
