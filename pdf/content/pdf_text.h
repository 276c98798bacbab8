#pragma once
// Text forms the engine meets at its boundary. Callers speak either the system code page
// (Windows-1252 bytes) or UTF-8; PDF text strings are PDFDocEncoding bytes or UTF-16BE with a
// byte order mark:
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

std::u16string Utf8ToUtf16(std::string_view utf8);  // malformed bytes become U+FFFD
std::string Utf16ToUtf8(std::u16string_view utf16);
std::u16string Cp1252ToUtf16(std::string_view bytes);
std::string Utf16ToCp1252(std::u16string_view utf16);  // characters outside 1252 become '?'

// A PDF text string (either form) as UTF-8.
std::string PDFTextToUtf8(std::string_view bytes, bool pdfDocEncoded);

}  // namespace veltrane::pdf
