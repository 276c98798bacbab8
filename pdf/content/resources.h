#pragma once
// Registration of fonts, images, captured pages and transparency states in the selected page's
// resources, and the engine's generated resource names.

#include <string>
#include <string_view>

#include "pdf/core/document.h"

namespace veltrane::pdf {

// Enters `name` -> reference to `object` (an indirect object) in the category dictionary
// ("Font", "XObject", "ExtGState") of the selected page's resources. An entry naming another
// object is replaced; one naming the same object is left alone.
void RegisterPageResource(TPDFDocument& document, std::string_view category, std::string_view name,
                          const TPDFObject* object);

// Prefix + the first 8 lower-case hex digits of an MD5 digest over the time, a random character,
// the per-document counter (incremented) and the document's address: unique within a document
// and, in practice, across documents merged later.
std::string NewResourceName(std::string_view prefix, int& counter, const void* document);

}  // namespace veltrane::pdf
