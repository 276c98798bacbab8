// The value family: exact serialisation, pool ownership and dictionary/array behaviour.
#include <gtest/gtest.h>

#include "pdf/core/object.h"
#include "pdf/core/rectangle.h"
#include "pdf/core/structure.h"

using namespace veltrane::pdf;

TEST(ObjectText, NumbersAreCutNotRoundedAndLocaleFree) {
  struct Case {
    double value;
    int precision;
    const char* text;
  } cases[] = {
      {612, 4, "612"},        {0.5, 4, "0.5"},       {1.23456, 4, "1.2345"}, {-0.00001, 4, "0"},
      {1e20, 4, "0"},         {3.99999, 4, "3.9999"}, {2.5, 4, "2.5"},       {100.0, 4, "100"},
      {-12.75, 4, "-12.75"},  {0.123456789, 8, "0.12345678"}, {-0.00004, 4, "0"}, {1.999, 2, "1.99"},
      {-2147483648.0, 4, "-2147483648"},
  };
  for (const Case& c : cases) {
    std::string out;
    AppendNumber(out, c.value, c.precision);
    EXPECT_EQ(out, c.text) << c.value;
  }
}

// Name bytes such as space, '#', '/' and 0x80 become #xx escapes. The second argument of NewString
// picks the form: 0 gives literal text, 1 gives hex. Literal text escapes parentheses, backslash,
// newline and tab, but passes NUL and 0xFF through raw.
TEST(ObjectText, NamesStringsAndReferences) {
  TPDFStructure pool;
  EXPECT_EQ(pool.NewName("A B#")->ToPDF(), "/A#20B#23");
  EXPECT_EQ(pool.NewName(std::string("x\x80/", 3))->ToPDF(), "/x#80#2F");
  EXPECT_EQ(pool.NewString("a(b)\\c", 0)->ToPDF(), "(a\\(b\\)\\\\c)");
  EXPECT_EQ(pool.NewString("a(b)\\c", 1)->ToPDF(), "<612862295C63>");
  EXPECT_EQ(pool.NewString(std::string("\n\t\0\xff", 4), 0)->ToPDF(), std::string("(\\n\\t\0\xff)", 8));
  EXPECT_EQ(pool.NewIndRef(12, 3)->ToPDF(), "12 3 R");
  EXPECT_EQ(pool.NewBoolean(false)->ToPDF(), "false");
  EXPECT_EQ(pool.NewNull()->ToPDF(), "null");
}

TEST(ObjectText, DictionaryLayout) {
  TPDFStructure pool;
  TPDFDictionary* one = pool.NewDictionary();
  one->SetValue("Type", pool.NewName("Page"));
  EXPECT_EQ(one->ToPDF(), "<<\n/Type /Page\n>>\n");  // MultiLine is set after reset
  pool.MultiLine = false;
  // With MultiLine cleared, a one-entry dictionary fits on one line.
  EXPECT_EQ(one->ToPDF(), "<< /Type /Page >>\n");
  TPDFDictionary* two = pool.NewDictionary();
  two->SetValue("A", pool.NewNumeric(1));
  two->SetValue("B", pool.NewDictionary());
  // Even with MultiLine cleared, two entries still go one per line. The nested empty dictionary is
  // written inline, without the newline that ends a top-level one.
  EXPECT_EQ(two->ToPDF(), "<<\n/A 1\n/B << >>\n>>\n");
  EXPECT_EQ(pool.NewDictionary()->ToPDF(), "<< >>\n");
}

// Each item here takes three bytes ("10 "), so the first break lands just after the line passes 80
// bytes, between 81 and 85 bytes in. The array still opens with "[ " and ends with ']' and no
// newline.
TEST(ObjectText, ArraysBreakAfterEightyBytes) {
  TPDFStructure pool;
  EXPECT_EQ(pool.NewNumberArray({0, 0, 612, 792})->ToPDF(), "[ 0 0 612 792 ]");
  TPDFArray* array = pool.NewArray();
  for (int i = 0; i < 40; ++i) array->Add(pool.NewNumeric(10 + i));
  const std::string text = array->ToPDF();
  const size_t firstBreak = text.find('\n');
  ASSERT_NE(firstBreak, std::string::npos);
  EXPECT_GT(firstBreak, 80u);
  EXPECT_LT(firstBreak, 86u);
  EXPECT_EQ(text.substr(0, 5), "[ 10 ");
  EXPECT_EQ(text.back(), ']');
}

TEST(ObjectText, StreamWritesItsBytesUnchanged) {
  TPDFStructure pool;
  TPDFStream* stream = pool.NewStream(std::string("ab\0c", 4));
  // /Length comes from the byte count, 4 including the NUL. The data sits between "stream\n" and
  // "\nendstream" unchanged, 37 bytes in all.
  EXPECT_EQ(stream->ToPDF(), std::string("<<\n/Length 4\n>>\nstream\nab\0c\nendstream", 37));
}

// Setting an existing key replaces its value in place, so A stays first. Storing the dictionary
// inside itself is refused, so the count stays at 2. IndexOf is zero-based and gives -1 for a
// missing key.
TEST(Dictionary, SetValueReplacesInPlaceAndKeepsOrder) {
  TPDFStructure pool;
  TPDFDictionary* d = pool.NewDictionary();
  d->SetValue("A", pool.NewNumeric(1));
  d->SetValue("B", pool.NewNumeric(2));
  d->SetValue("A", pool.NewNumeric(3));
  d->SetValue("Self", d);  // ignored
  EXPECT_EQ(d->EntryCount(), 2);
  EXPECT_EQ(d->ToPDF(), "<<\n/A 3\n/B 2\n>>\n");
  EXPECT_EQ(d->IndexOf("B"), 1);
  EXPECT_EQ(d->IndexOf("C"), -1);
  EXPECT_TRUE(d->Delete("A"));
  EXPECT_EQ(d->ToPDF(), "<<\n/B 2\n>>\n");
}

// Typed reads follow references through pool.OnResolve and round halves to even: 2.5 gives 2 and
// 3.5 gives 4. A value that is not a number, or a reference the resolver cannot find, yields the
// caller's default. GetValue with true returns the resolved target, not the reference.
TEST(Dictionary, TypedReadsResolveReferencesAndRoundHalfToEven) {
  TPDFStructure pool;
  TPDFNumeric* target = pool.NewNumeric(2.5);
  pool.OnResolve = [&](int n, int g) -> TPDFObject* { return n == 7 && g == 0 ? target : nullptr; };
  TPDFDictionary* d = pool.NewDictionary();
  d->SetValue("R", pool.NewIndRef(7, 0));
  d->SetValue("N", pool.NewNumeric(3.5));
  d->SetValue("S", pool.NewString("text", 0));
  d->SetValue("Missing", pool.NewIndRef(8, 0));
  EXPECT_EQ(d->GetInteger("R", -1), 2);
  EXPECT_EQ(d->GetInteger("N", -1), 4);
  EXPECT_EQ(d->GetInteger("S", -1), -1);
  EXPECT_EQ(d->GetInteger("Missing", -1), -1);
  EXPECT_EQ(d->GetText("S"), "text");
  EXPECT_EQ(d->GetValue("R", true), target);
}

// FreeObject leaves a value alone while a live array still holds it, so the pool count does not
// change. Releasing one dictionary keeps a value that another dictionary also holds. Key names
// outlive both dictionaries and remain findable by FindName.
TEST(Pool, FreeingKeepsValuesThatAreStillHeld) {
  TPDFStructure pool;
  TPDFArray* array = pool.NewArray();
  TPDFNumeric* item = pool.NewNumeric(5);
  array->Add(item);
  const int before = pool.ObjectCount();
  pool.FreeObject(item, false);
  EXPECT_EQ(pool.ObjectCount(), before);  // still an item of a live array
  EXPECT_EQ(array->ToPDF(), "[ 5 ]");

  TPDFDictionary* a = pool.NewDictionary();
  TPDFDictionary* b = pool.NewDictionary();
  TPDFArray* shared = pool.NewNumberArray({1, 2});
  a->SetValue("K", shared);
  b->SetValue("K", shared);
  a->Release();
  EXPECT_EQ(b->ToPDF(), "<<\n/K [ 1 2 ]\n>>\n");  // shared value survives the release
  b->Release();
  EXPECT_EQ(pool.FindName("K")->Value, "K");       // key names are pinned
}

// NewKeyName hands back one shared object for a common key such as "Type" but a fresh one for
// other keys. NewName never shares. Reset empties the pool and restores Precision to 4.
TEST(Pool, CommonKeyNamesAreShared) {
  TPDFStructure pool;
  EXPECT_EQ(pool.NewKeyName("Type"), pool.NewKeyName("Type"));
  EXPECT_NE(pool.NewKeyName("Custom"), pool.NewKeyName("Custom"));
  EXPECT_NE(pool.NewName("Type"), pool.NewName("Type"));
  pool.Reset();
  EXPECT_EQ(pool.ObjectCount(), 0);
  EXPECT_EQ(pool.Precision, 4);
}

// Renumber adds its offset to the object number and keeps the generation, so 3 2 becomes 13 2. The
// pool-wide ShiftReferences then lowers 13 to 12, and here the generation also becomes 0.
TEST(Pool, ShiftReferencesAndRenumber) {
  TPDFStructure pool;
  TPDFDictionary* d = pool.NewDictionary();
  d->SetValue("A", pool.NewIndRef(3, 2));
  d->Renumber(10);
  EXPECT_EQ(d->ToPDF(), "<<\n/A 13 2 R\n>>\n");
  pool.ShiftReferences(-1, true);
  EXPECT_EQ(d->ToPDF(), "<<\n/A 12 0 R\n>>\n");
}

// Insert places an item before the given index and ignores any index past the end. Move(0, 3)
// takes the first item out and puts it at index 3. IndexOfText matches by written text, so a
// separate numeric 3 finds index 2, and RemoveObject removes that entry. Deleting index 0 then
// leaves [ 2 1 ], and Get past the end yields null.
TEST(Array, EditingOperations) {
  TPDFStructure pool;
  TPDFArray* a = pool.NewNumberArray({1, 2, 3});
  a->Insert(1, pool.NewNumeric(9));
  a->Insert(99, pool.NewNumeric(8));  // beyond the end: ignored
  EXPECT_EQ(a->ToPDF(), "[ 1 9 2 3 ]");
  a->Move(0, 3);
  EXPECT_EQ(a->ToPDF(), "[ 9 2 3 1 ]");
  TPDFNumeric probe(&pool, 3);
  EXPECT_EQ(a->IndexOfText(&probe), 2);
  EXPECT_TRUE(a->RemoveObject(&probe, true));
  a->Delete(0);
  EXPECT_EQ(a->ToPDF(), "[ 2 1 ]");
  EXPECT_EQ(a->Get(5), nullptr);
}

// Corners are ordered, so [612 792 0 0] reads as left and bottom 0, width 612 and height 792.
// Part(1) gives 792, and an index out of range gives 0. An array of three numbers, or no array at
// all, is invalid.
TEST(Rectangle, NormalisesCornersAndRejectsBadArrays) {
  TPDFStructure pool;
  TPDFRectangle r(pool.NewNumberArray({612, 792, 0, 0}));
  ASSERT_TRUE(r.Valid());
  EXPECT_EQ(r.Left(), 0);
  EXPECT_EQ(r.Bottom(), 0);
  EXPECT_EQ(r.Width(), 612);
  EXPECT_EQ(r.Height(), 792);
  EXPECT_EQ(r.Part(1), 792);
  EXPECT_EQ(r.Part(9), 0);
  EXPECT_FALSE(TPDFRectangle(pool.NewNumberArray({0, 0, 1})).Valid());
  EXPECT_FALSE(TPDFRectangle(nullptr).Valid());
}

// Accepted text may have surrounding spaces, a leading minus and one decimal point. A minus inside
// the number, a second point, a leading plus, or a value past 32 bits each give 0. Fraction digits
// beyond nine are dropped, so 0.1234567891234 reads as 0.123456789.
TEST(NumberReading, AcceptsOnlyPlainDecimalText) {
  EXPECT_EQ(ReadNumberText("12"), 12);
  EXPECT_EQ(ReadNumberText(" -3.25 "), -3.25);
  EXPECT_EQ(ReadNumberText("1-2"), 0);
  EXPECT_EQ(ReadNumberText("1.2.3"), 0);
  EXPECT_EQ(ReadNumberText("99999999999"), 0);  // beyond 32 bits
  EXPECT_EQ(ReadNumberText("+5"), 0);
  EXPECT_DOUBLE_EQ(ReadNumberText("0.1234567891234"), 0.123456789);
}
