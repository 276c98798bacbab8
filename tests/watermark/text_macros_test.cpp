/*
 * Checks how watermark text is expanded: document placeholders filled from an engine's information
 * and the output path, placeholder names shown when there is no engine, page numbers with an
 * offset, {ch:...} character codes and date formats. Each expander is called directly on a plain
 * string.
 */
#include "watermark/text_macros.h"

#include <gtest/gtest.h>

#include <ctime>

#include "pdf/content/engine.h"
#include "watermark/date_format.h"

namespace veltrane::watermark {
namespace {

TEST(TextMacros, DocumentPlaceholdersWithAnEngine) {
  pdf::TPDFEngine engine;
  engine.NewPages(2);
  engine.SetInformation(2, "Report");
  // The author is set as a single byte, and the expected result holds its two-byte UTF-8 form, so
  // expansion converts the stored value.
  engine.SetInformation(1, "J\xFCrgen");
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"%tItLe:u%", "REPORT"},
      {"%title%", "Report"},
      {"%Author%", "J\xC3\xBCrgen"},
      {"%filename%", "%filename%"},  // exact match only with an engine
      {"%FILENAME% %Filename:L%", "Q3 REPORT q3 report"},
      {"%Foldername%|%FileFullname%", "out|/srv/out/Q3 Report.pdf"},
      {"%PageTotal% %pagetotal%", "3 %pagetotal%"},
      {"%REG%%Copyright%%copy%", "\u00AE\u00A9\u00A9"},
      {"%Subject%%Unknown%", "%Unknown%"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ExpandDocumentMacros(c.in, &engine, "/srv/out/Q3 Report.pdf"), c.out) << c.in;

  // An empty title expands to nothing; the placeholder is not left in the text.
  engine.SetInformation(2, "");
  EXPECT_EQ(ExpandDocumentMacros("[%Title%]", &engine, "/a.pdf"), "[]");
}

TEST(TextMacros, PreviewShowsPlaceholderNames) {
  EXPECT_EQ(ExpandDocumentMacros("%title:u% %filename% %PAGETOTAL%", nullptr, ""),
            "TITLE Filename (pagetotal)");
  EXPECT_EQ(ExpandDocumentMacros("%User:Approved by% {ch:41}", nullptr, ""), "Approved by A");
}

TEST(TextMacros, PageNumbersWithAndWithoutOffset) {
  // The offset is the number of the first page: page 3 with offset 10 gives 10 + 3 - 1 = 12. An
  // offset that is not a number falls back to the plain page number.
  EXPECT_EQ(ExpandPageMacros("Page %PageNumber:10%", 3), "Page 12");
  EXPECT_EQ(ExpandPageMacros("%pagenumber% of many", 3), "3 of many");
  EXPECT_EQ(ExpandPageMacros("%PageNumber:x% %PageNumber%", 3), "3 %PageNumber%");
}

TEST(TextMacros, CharacterCodes) {
  EXPECT_EQ(ExpandCharacterCodes("{ch:41}{CH:4}"), "A4");
  EXPECT_EQ(ExpandCharacterCodes("} then {ch:a9}"), "} then \u00A9");
  // Unreadable hex becomes a zero byte and is not left in place, while a code with no closing
  // brace stays as written.
  EXPECT_EQ(ExpandCharacterCodes("{ch:zz}x"), std::string("\0x", 2));
  EXPECT_EQ(ExpandCharacterCodes("{ch:41"), "{ch:41");
  EXPECT_EQ(ExpandCharacterCodes("{ch:80}{ch:\u00E9}"), "\u20AC\u00E9");  // code page 1252 code; a character
}

TEST(TextMacros, DatesFollowTheChosenFormat) {
  std::tm t{};
  // tm_year counts from 1900 and tm_mon from 0, so this is 5 January 2024 at 14:07:09. With am/pm,
  // h shows 14 as 2.
  t.tm_year = 124;
  t.tm_mon = 0;
  t.tm_mday = 5;
  t.tm_hour = 14;
  t.tm_min = 7;
  t.tm_sec = 9;
  t.tm_wday = 5;
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", t), "2024-01-05 14:07:09");
  EXPECT_EQ(FormatDateTime("d/m/yy h:mm am/pm", t), "5/1/24 2:07 pm");
  EXPECT_EQ(FormatDateTime("dddd d mmmm 'at' t", t), "Friday 5 January at 14:07");
  const std::string expanded =
      ExpandDateMacros("%LocalDate(YY-MM-DD)%|%localdate%", 2, 1, "hh", "yyyy");
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  EXPECT_EQ(expanded, FormatDateTime("yy-mm-dd", local) + "|" + FormatDateTime("yyyy", local));
}

}  // namespace
}  // namespace veltrane::watermark
