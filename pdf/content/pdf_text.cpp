/*
 * Converts between UTF-8 and PDF text strings, which are either PDFDocEncoding bytes or UTF-16BE
 * behind the FE FF mark. ToPDFText tries the single-byte form first and falls back to
 * ToPDFUnicode. PDFTextToUtf8 reverses this: it tests IsPDFUnicode and decodes through
 * FromPDFUnicode, or else maps byte by byte through the PDFDocEncoding table.
 */
#include "pdf/content/pdf_text.h"

#include "pdf/core/pdf_doc_encoding.h"
#include "platform/code_page.h"

namespace veltrane::pdf {

std::string ToPDFText(std::string_view utf8) {
  // A PDFDocEncoding text that opens with "\xFE\xFF" would read as UTF-16.
  if (auto doc = Utf8ToPdfDocEncoding(utf8); doc && !IsPDFUnicode(*doc)) return *doc;
  // Reached when some character has no PDFDocEncoding code, or when the encoded bytes would open
  // with FE FF.
  return ToPDFUnicode(platform::Utf8ToUtf16(utf8));
}

std::string ToPDFUnicode(std::u16string_view text) {
  std::string out;
  out.reserve(2 + text.size() * 2);
  out += '\xFE';
  out += '\xFF';
  for (char16_t c : text) {
    // Each UTF-16 unit, surrogates included, becomes two bytes: u'Ω' (0x03A9) gives 03 A9.
    out += static_cast<char>(c >> 8);
    out += static_cast<char>(c & 0xFF);
  }
  return out;
}

bool IsPDFUnicode(std::string_view bytes) {
  return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE &&
         static_cast<unsigned char>(bytes[1]) == 0xFF;
}

std::u16string FromPDFUnicode(std::string_view bytes) {
  std::u16string out;
  if (!IsPDFUnicode(bytes)) return out;
  // The test i + 1 < size stops before a trailing odd byte, and a string of FE FF alone gives
  // empty text.
  for (size_t i = 2; i + 1 < bytes.size(); i += 2)
    out += static_cast<char16_t>((static_cast<unsigned char>(bytes[i]) << 8) |
                                 static_cast<unsigned char>(bytes[i + 1]));
  return out;
}

std::string PDFTextToUtf8(std::string_view bytes) {
  if (IsPDFUnicode(bytes)) return platform::Utf16ToUtf8(FromPDFUnicode(bytes));
  std::string out;
  // Each byte stands for exactly one code point, so no byte is skipped or merged.
  for (char ch : bytes) platform::AppendUtf8(out, PdfDocEncodingCodePoint(static_cast<unsigned char>(ch)));
  return out;
}

}  // namespace veltrane::pdf
