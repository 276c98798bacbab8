#include "pdf/content/pdf_text.h"

#include <array>

#include "platform/code_page.h"

namespace veltrane::pdf {
namespace {


// Inverse of the PDFDocEncoding bytes 80..AD that differ from Windows-1252, as Unicode.
constexpr std::array<char16_t, 0x2E> kPdfDocHigh = {
    0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044, 0x2039, 0x203A, 0x2212,
    0x2030, 0x201E, 0x201C, 0x201D, 0x2018, 0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141,
    0x0152, 0x0160, 0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E, 0xFFFD, 0x20AC,
    0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB,
    0x00AC, 0xFFFD};

// PDFDocEncoding 18..1F: spacing accents.
constexpr std::array<char16_t, 8> kPdfDocAccents = {0x02D8, 0x02C7, 0x02C6, 0x02D9,
                                                    0x02DD, 0x02DB, 0x02DA, 0x02DC};

}  // namespace

std::string ToPDFUnicode(std::u16string_view text) {
  std::string out;
  out.reserve(2 + text.size() * 2);
  out += '\xFE';
  out += '\xFF';
  for (char16_t c : text) {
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
  for (size_t i = 2; i + 1 < bytes.size(); i += 2)
    out += static_cast<char16_t>((static_cast<unsigned char>(bytes[i]) << 8) |
                                 static_cast<unsigned char>(bytes[i + 1]));
  return out;
}

std::string PDFTextToUtf8(std::string_view bytes) {
  if (IsPDFUnicode(bytes)) return platform::Utf16ToUtf8(FromPDFUnicode(bytes));
  std::string out;
  for (char ch : bytes) {
    const unsigned char b = static_cast<unsigned char>(ch);
    if (b >= 0x80 && b <= 0xAD) platform::AppendUtf8(out, kPdfDocHigh[b - 0x80]);
    else if (b >= 0x18 && b <= 0x1F) platform::AppendUtf8(out, kPdfDocAccents[b - 0x18]);
    else platform::AppendUtf8(out, b);
  }
  return out;
}

}  // namespace veltrane::pdf
