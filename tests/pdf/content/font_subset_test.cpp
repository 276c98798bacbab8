/*
 * Tests the planning of a font subset from a system font. PlanSubset gives each distinct character
 * a one-byte code, a Differences string of /AP names, a widths array from first_code to last_code,
 * and one glyph procedure of PDF operators per character. The file also covers DistinctCharacters,
 * the ToUnicode CMap writer and the Windows-1252 and UTF-8 helpers. The PlanSubset tests need
 * DejaVu Sans installed and fail without it.
 */
#include "pdf/content/font_subset.h"

#include <gtest/gtest.h>

#include "pdf/content/font_text_codes.h"

namespace veltrane::pdf {
namespace {

TEST(FontSubset, HelloGetsFourGlyphsAndLatinCodes) {
  auto font = platform::SystemFont::Open({"DejaVu Sans"});
  ASSERT_TRUE(font);
  SubsetPlan plan = PlanSubset(*font, U"Hello");
  // Five letters give four glyphs because the repeated "l" is planned once.
  ASSERT_EQ(plan.glyphs.size(), 4u);
  EXPECT_EQ(plan.first_code, 72);
  EXPECT_EQ(plan.last_code, 111);
  EXPECT_EQ(plan.differences, "72 /AP0048 101 /AP0065 108 /AP006C 111 /AP006F");
  // Widths run from code 72 to 111 inclusive, 111 - 72 + 1 = 40 entries; unused codes in between,
  // such as 73, get 0.
  EXPECT_EQ(plan.widths.size(), 40u);
  EXPECT_EQ(plan.widths[0], font->AdvanceWidth(U'H'));
  EXPECT_EQ(plan.widths[1], 0);
  // Glyph procedure: advance, box, d1; the fresh painter's state; contours closed and filled.
  const std::string& h = plan.glyphs[0].procedure;
  // rfind at position 0 is a starts-with test: the procedure must open with the advance width and
  // a zero vertical advance.
  EXPECT_EQ(h.rfind(std::to_string(plan.widths[0]) + " 0 ", 0), 0u) << h;
  EXPECT_NE(h.find(" d1\n0 0 0 RG\n1 1 1 rg\n1 w\n[] 0 d\n"), std::string::npos) << h;
  EXPECT_EQ(h.substr(h.size() - 4), "h\nf\n");
  EXPECT_LT(plan.bbox[1], 0);  // "l" and "e"... "o" reach below the baseline slightly
  EXPECT_GT(plan.bbox[3], 700);
}

TEST(FontSubset, CodesForCharactersBeyondLatin1AndClashes) {
  auto font = platform::SystemFont::Open({"DejaVu Sans"});
  ASSERT_TRUE(font);
  // "№" and "Ω" both ask for 255; the second takes the highest free code below.
  SubsetPlan plan = PlanSubset(*font, U"S\u2116\u03A9 ");
  EXPECT_EQ(plan.CodeOf(U'S'), 'S');
  EXPECT_EQ(plan.CodeOf(U'\u2116'), 255);
  EXPECT_EQ(plan.CodeOf(U'\u03A9'), 254);
  EXPECT_EQ(plan.CodeOf(U' '), 32);
  // Codes are listed in ascending order, and the consecutive codes 254 and 255 share one run after
  // a single starting number.
  EXPECT_EQ(plan.differences, "32 /AP0020 83 /AP0053 254 /AP03A9 /AP2116");
  // The space has no outline: only its advance, an empty box in d1, the starting box kept.
  for (const auto& g : plan.glyphs) {
    if (g.ch != U' ') continue;
    EXPECT_EQ(g.procedure, std::to_string(g.advance) + " 0 0 0 0 0 d1\n");
    EXPECT_EQ(g.bbox, (std::array<int, 4>{1000, 1000, 0, 0}));
  }
}

TEST(FontSubset, KeepsFirst255DistinctCharacters) {
  std::u32string many;
  for (char32_t c = 0x400; c < 0x400 + 300; ++c) many += c;
  many += U"\u0400\u0401";
  // 300 characters from U+0400 and two repeats give exactly 255, so the cap holds and repeats add
  // nothing.
  EXPECT_EQ(DistinctCharacters(many).size(), 255u);
  EXPECT_EQ(DistinctCharacters(U"abcabc"), U"abc");
}

TEST(FontSubset, ToUnicodeMapBlocks) {
  std::vector<std::pair<int, char32_t>> entries;
  for (int i = 0; i < 51; ++i) entries.emplace_back(i + 32, U'\u0400' + i);
  // Replacing the first entry keeps 51 entries in order; they are written in blocks of at most 50,
  // so the last block holds only code 82 (0x52) for U+0400 + 50 = U+0432.
  entries[0] = {0x48, U'H'};
  std::string cmap = ToUnicodeCMap(entries);
  EXPECT_EQ(cmap.rfind("%!PS-Adobe-3.0 Resource-CMap\r\n/CIDInit /ProcSet findresource begin\n", 0), 0u);
  EXPECT_NE(cmap.find("1 begincodespacerange\n<00> <FF>\nendcodespacerange\n50 beginbfchar\n<48> <0048>\n"),
            std::string::npos);
  EXPECT_NE(cmap.find("endbfchar\n1 beginbfchar\n<52> <0432>\nendbfchar\n\nendcmap\n"), std::string::npos);
  EXPECT_TRUE(cmap.ends_with("endbfchar\n\nendcmap\nCMapName currentdict /CMap\ndefineresource pop\nend\nend"));
  // A character beyond the Basic Multilingual Plane is written as its UTF-16 surrogate pair.
  EXPECT_NE(ToUnicodeCMap({{1, U'\U0001F600'}}).find("<01> <D83DDE00>"), std::string::npos);
}

TEST(FontTextCodes, Windows1252AndUtf8) {
  // № has no Windows-1252 code and is dropped, which leaves two spaces side by side; € becomes
  // 0x80 and ä 0xE4.
  EXPECT_EQ(Utf8ToWindows1252("Seite \xE2\x84\x96 \xE2\x82\xAC \xC3\xA4"), "Seite  \x80 \xE4");
  EXPECT_EQ(FromWindows1252(0x80), U'\u20AC');
  // 0x81 has no character in Windows-1252 and decodes to U+FFFD.
  EXPECT_EQ(FromWindows1252(0x81), U'\uFFFD');
  // A UTF-8 sequence cut off at the end yields a single U+FFFD.
  EXPECT_EQ(DecodeUtf8("a\xC3"), U"a\uFFFD");
  EXPECT_EQ(DecodeUtf8("\xF0\x9F\x98\x80"), U"\U0001F600");
  EXPECT_EQ(EncodeUtf8(U"\u2116\U0001F600x"), "\xE2\x84\x96\xF0\x9F\x98\x80x");
}

}  // namespace
}  // namespace veltrane::pdf
