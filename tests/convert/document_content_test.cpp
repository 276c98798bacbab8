// Content that is not the kind its extension names, and the code page of plain text.
#include <gtest/gtest.h>

#include "convert/document_content.h"

namespace veltrane::convert {
namespace {

// A match gives an empty string, and extension case doesn't matter. Plain-text content under .doc,
// .dot, .rtf or .wri gives "plain text", and an image type gives "an image" even under .txt, while
// text under .txt and RTF under .doc are accepted.
TEST(DocumentContent, PicturesAndPlainTextUnderAWordProcessorNameAreRefused) {
  const DetectedType word{"writer_MS_Word_2007", "MS Word 2007 XML", ""};
  const DetectedType rtf{"writer_Rich_Text_Format", "Rich Text Format", "application/rtf"};
  const DetectedType text{"generic_Text", "", "text/plain"};
  const DetectedType encoded{"writer_Text_encoded", "Text (encoded)", ""};
  const DetectedType picture{"png_Portable_Network_Graphic", "", "image/png"};
  struct Case {
    const char* extension;
    DetectedType detected;
    const char* mismatch;
  };
  const Case cases[] = {
      {".docx", word, ""},         {".DOC", rtf, ""},              {".txt", text, ""},
      {".TXT", encoded, ""},       {".doc", text, "plain text"},   {".Dot", encoded, "plain text"},
      {".rtf", text, "plain text"}, {".wri", text, "plain text"},  {".docx", picture, "an image"},
      {".txt", picture, "an image"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ContentMismatch(c.extension, c.detected), c.mismatch) << c.extension << " " << c.detected.type;
  }
}

// "MS_1252" is returned only for text with bytes above 0x7F that are not valid UTF-8 and have no
// byte-order mark; plain ASCII, UTF-8, text starting with a mark, and text with zero bytes all
// give an empty string.
TEST(DocumentContent, TextThatIsNotUtf8IsReadInTheEightBitCodePage) {
  EXPECT_EQ(TextFilterOptions("caf\xE9 na\xEFve Stra\xDF" "e \x80"), "MS_1252");
  EXPECT_EQ(TextFilterOptions("plain ASCII"), "");
  EXPECT_EQ(TextFilterOptions("caf\xC3\xA9"), "");                 // UTF-8
  EXPECT_EQ(TextFilterOptions("\xEF\xBB\xBF" "caf\xE9"), "");      // a mark names the encoding
  // The explicit length keeps the embedded zero bytes that a C string would cut off.
  EXPECT_EQ(TextFilterOptions(std::string_view("\xFF\xFE" "c\0a\0", 6)), "");
  EXPECT_EQ(TextFilterOptions(std::string_view("\xE9\0\xE0\0", 4)), "");  // UTF-16 without a mark
}

}  // namespace
}  // namespace veltrane::convert
