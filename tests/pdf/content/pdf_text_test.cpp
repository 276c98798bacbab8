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

TEST(PDFText, ToPDFTextKeepsEveryCharacter) {
  struct Case {
    const char* utf8;
    std::string expected;
  };
  const Case cases[] = {
      {"", ""},
      {"Plain\tline", "Plain\tline"},
      // Latin-1, euro, en dash, fi ligature and a spacing accent all have codes.
      {"caf\xC3\xA9 \xE2\x82\xAC\xE2\x80\x93\xEF\xAC\x81\xCB\x9A", "caf\xE9 \xA0\x85\x93\x1E"},
      // Greek: UTF-16.
      {"\xCE\xA9m", std::string("\xFE\xFF\x03\xA9\x00m", 6)},
      // A no-break space and a control character have no code.
      {"a\xC2\xA0", std::string("\xFE\xFF\x00\x61\x00\xA0", 6)},
      {"\x01", std::string("\xFE\xFF\x00\x01", 4)},
      // Outside the basic plane: a surrogate pair.
      {"\xF0\x9F\x98\x80", std::string("\xFE\xFF\xD8\x3D\xDE\x00", 6)},
      // "\xFE\xFF" in PDFDocEncoding would read as a byte order mark.
      {"\xC3\xBE\xC3\xBFx", std::string("\xFE\xFF\x00\xFE\x00\xFF\x00x", 8)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToPDFText(c.utf8), c.expected) << c.utf8;
    EXPECT_EQ(PDFTextToUtf8(ToPDFText(c.utf8)), c.utf8);
  }
}

}  // namespace
}  // namespace veltrane::pdf
