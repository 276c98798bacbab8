// The scanner: one value from a text, with the tolerance damaged files need.
#include <gtest/gtest.h>

#include "pdf/core/parser.h"
#include "pdf/core/structure.h"

using namespace veltrane::pdf;

namespace {

std::string Reparse(std::string_view text) {
  TPDFStructure pool;
  pool.MultiLine = false;
  TPDFObject* o = pool.ParseObject(text);
  return o == nullptr ? "<none>" : o->ToPDF();
}

}  // namespace

// Each case pairs an input with the exact text ToPDF gives back. An oversized number such as
// 99999999999 prints as 0, a bad name escape #G1 is kept by escaping its '#', and a repeated key
// keeps its last value.
TEST(Parser, TokensBecomeTheRightValues) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"<< /A 1 0 R /B 2 >>", "<<\n/A 1 0 R\n/B 2\n>>\n"},
      {"[1 2 R]", "[ 1 2 R ]"},
      {"[1 2 3]", "[ 1 2 3 ]"},
      {"(\\101)", "(A)"},
      {"(\\x)", "(x)"},
      {"(a\\\nb)", "(ab)"},
      {"(a\r\nb)", "(a\\nb)"},
      {"(p(q)r)", "(p\\(q\\)r)"},
      {"<48 49 5>", "<484950>"},
      {"/A#20B", "/A#20B"},
      {"/A#G1", "/A#23G1"},
      {".5", "0.5"},
      {"-.25", "-0.25"},
      {"4.", "4"},
      {"99999999999", "0"},
      {"% comment\n true", "true"},
      {"nullx", "<none>"},
      {"+5", "<none>"},
      {"endobj", "<none>"},
      {"(unterminated", "<none>"},
      {"", "<none>"},
      {"<< /A 1 /A 2 >>", "<< /A 2 >>\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Reparse(c.in), c.out) << c.in;
}

// A missing value or a stray ')' ends the dictionary with the entries read so far. A non-name
// where a key belongs is skipped, and an unclosed array takes in the rest up to '>>'.
TEST(Parser, DamagedDictionariesEndInsteadOfLooping) {
  EXPECT_EQ(Reparse("<< /A 1 /B"), "<< /A 1 >>\n");
  EXPECT_EQ(Reparse("<< /A 1 ) /B 2 >>"), "<< /A 1 >>\n");
  EXPECT_EQ(Reparse("<< /A [1 2 /B 3 >>"), "<< /A [ 1 2 /B 3 ] >>\n");
  EXPECT_EQ(Reparse("<< 5 /A 1 >>"), "<< /A 1 >>\n");
}

// With 100000 opening brackets, the parse still returns an array whose outer level holds exactly
// one element, so depth is cut off rather than followed all the way down.
TEST(Parser, NestingIsBounded) {
  std::string deep(100000, '[');
  TPDFStructure pool;
  size_t pos = 0;
  TPDFObject* o = ParseObjectAt(pool, deep, pos);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->AsArray()->Count(), 1);
}

// EndOffset is the offset just past '>>', where a reader would look for the stream keyword.
TEST(Parser, DictionaryRecordsWhereItEnded) {
  TPDFStructure pool;
  const std::string text = "<< /Length 5 >>\nstream\nhello";
  TPDFObject* o = pool.ParseObject(text);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->AsDictionary()->EndOffset, text.find(">>") + 2);
}

// The explicit length of 12 keeps the raw NUL; '\0' gives a NUL, and '\777' (511) keeps its low
// byte 0xFF, giving six bytes.
TEST(Parser, StringsKeepEveryByte) {
  TPDFStructure pool;
  TPDFObject* o = pool.ParseObject(std::string("(a\0b\\0c\\777)", 12));
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->AsString()->Value, std::string("a\0b\0c\xff", 6));
}
