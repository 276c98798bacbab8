#pragma once
// PDFDocEncoding, the 8-bit encoding of PDF text strings and of passwords of the older
// encryption revisions: Latin-1 in most places, typographic marks in 18..1F and 80..A0.
//   Utf8ToPdfDocEncoding("café")  ->  "caf\xE9"
//   Utf8ToPdfDocEncoding("Ωmega") ->  nullopt (no code for the Greek letter)

#include <optional>
#include <string>
#include <string_view>

namespace veltrane::pdf {

// The Unicode character of one PDFDocEncoding byte (U+FFFD for the two unused codes 9F and AD).
char32_t PdfDocEncodingCodePoint(unsigned char byte);
// The UTF-8 text in PDFDocEncoding; nullopt when the text is not well-formed UTF-8 or holds a
// character that has no code there (control characters other than tab, line feed and carriage
// return have none).
std::optional<std::string> Utf8ToPdfDocEncoding(std::string_view utf8);

}  // namespace veltrane::pdf
