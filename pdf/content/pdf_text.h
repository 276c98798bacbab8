#pragma once
// PDF text strings: PDFDocEncoding bytes, or UTF-16BE after a byte order mark. Conversions
// between the system code page and Unicode are platform/code_page.h.
//   ToPDFUnicode(u"A")  ->  "\xFE\xFF\x00\x41"

#include <string>
#include <string_view>

namespace veltrane::pdf {

// UTF-16BE with byte order mark, high byte first.
std::string ToPDFUnicode(std::u16string_view text);
// True when the bytes open with the UTF-16BE byte order mark FE FF.
bool IsPDFUnicode(std::string_view bytes);
// The UTF-16 text behind a byte-order-marked PDF string (an odd last byte is ignored).
std::u16string FromPDFUnicode(std::string_view bytes);

// A PDF text string (UTF-16 with byte order mark, else PDFDocEncoding) as UTF-8.
std::string PDFTextToUtf8(std::string_view bytes);

}  // namespace veltrane::pdf
