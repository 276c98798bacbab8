#pragma once
// PDF text strings: PDFDocEncoding bytes, or UTF-16BE after a byte order mark. Every text the
// program writes into a PDF string (titles, document information, form values, marks) goes
// through ToPDFText. Conversions between the system code page and Unicode are
// platform/code_page.h.
//   ToPDFText("café")    ->  "caf\xE9"
//   ToPDFText("Ωmega")   ->  "\xFE\xFF\x03\xA9\x00m..."
//   ToPDFUnicode(u"A")   ->  "\xFE\xFF\x00\x41"

#include <string>
#include <string_view>

namespace veltrane::pdf {

// UTF-8 text as a PDF text string: PDFDocEncoding when every character has a code there,
// else UTF-16BE with byte order mark (so no character is lost).
std::string ToPDFText(std::string_view utf8);

// UTF-16BE with byte order mark, high byte first.
std::string ToPDFUnicode(std::u16string_view text);
// True when the bytes open with the UTF-16BE byte order mark FE FF.
bool IsPDFUnicode(std::string_view bytes);
// The UTF-16 text behind a byte-order-marked PDF string (an odd last byte is ignored).
std::u16string FromPDFUnicode(std::string_view bytes);

// A PDF text string (UTF-16 with byte order mark, else PDFDocEncoding) as UTF-8.
std::string PDFTextToUtf8(std::string_view bytes);

}  // namespace veltrane::pdf
