#include "pdf/content/pdf_text.h"

#include <gtest/gtest.h>

namespace veltrane::pdf {
namespace {

TEST(PDFText, ToPDFUnicodeIsBigEndianWithByteOrderMark) {
  EXPECT_EQ(ToPDFUnicode(u"A"), std::string("\xFE\xFF\x00\x41", 4));
  EXPECT_EQ(ToPDFUnicode(u"\u20AC"), std::string("\xFE\xFF\x20\xAC", 4));
  EXPECT_EQ(ToPDFUnicode(u""), std::string("\xFE\xFF", 2));
  EXPECT_EQ(FromPDFUnicode(ToPDFUnicode(u"\u00DCber\u2013")), u"\u00DCber\u2013");
  // An odd trailing byte is dropped, not read past.
  EXPECT_EQ(FromPDFUnicode(std::string("\xFE\xFF\x00\x41\x00", 5)), u"A");
}

TEST(PDFText, PDFTextStringsAsUtf8) {
  EXPECT_EQ(PDFTextToUtf8(ToPDFUnicode(u"\u03A3x")), "\xCE\xA3x");
  // PDFDocEncoding: bullet, en dash, euro, ring accent.
  EXPECT_EQ(PDFTextToUtf8("\x80\x85\xA0\x1E"), "\xE2\x80\xA2\xE2\x80\x93\xE2\x82\xAC\xCB\x9A");
  EXPECT_EQ(PDFTextToUtf8("\xDC"), "\xC3\x9C");
}

}  // namespace
}  // namespace veltrane::pdf
