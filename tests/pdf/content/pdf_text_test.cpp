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

TEST(PDFText, Utf8RoundTripsAndRejectsMalformedBytes) {
  const std::string text = "\xC3\x9C" "bersicht \xE2\x80\x93 2024 \xF0\x9F\x93\x84";
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(text)), text);
  EXPECT_EQ(Utf8ToUtf16("a\xC3"), u"a\uFFFD");           // truncated sequence
  EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");    // overlong form
  EXPECT_EQ(Utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");  // encoded surrogate
}

TEST(PDFText, Windows1252MapsTheHighRowBothWays) {
  EXPECT_EQ(Cp1252ToUtf16("\x80\x96\xDC\x9F"), u"\u20AC\u2013\u00DC\u0178");
  EXPECT_EQ(Utf16ToCp1252(u"\u20AC\u2013\u00DC\u0178"), "\x80\x96\xDC\x9F");
  EXPECT_EQ(Utf16ToCp1252(u"\u03A9"), "?");
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(Utf16ToCp1252(Cp1252ToUtf16(all)), all);
}

}  // namespace
}  // namespace veltrane::pdf
