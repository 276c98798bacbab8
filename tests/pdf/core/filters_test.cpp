// Stream filters: Flate with predictors, ASCII85, LZW and the filter chain.
#include <gtest/gtest.h>

#include "pdf/core/filters.h"
#include "pdf/core/structure.h"

using namespace veltrane::pdf;

namespace {

// Builds a byte string from small integers, each cast to char, so tests can spell exact bytes,
// including zero and values above 127.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

// Packs 9-bit codes most significant bit first.
std::string LzwCodes(std::initializer_list<int> codes, int width = 9) {
  std::string out;
  unsigned long long acc = 0;
  int bits = 0;
  for (int c : codes) {
    // Only the low, not yet written bits of the accumulator matter, so high bits shifted out of
    // the 64-bit value were already emitted and nothing is lost.
    acc = (acc << width) | static_cast<unsigned>(c);
    bits += width;
    while (bits >= 8) {
      out += static_cast<char>((acc >> (bits - 8)) & 0xFF);
      bits -= 8;
    }
  }
  // A leftover of fewer than 8 bits is padded with zero bits on the right: two 9-bit codes make 18
  // bits, which is two full bytes plus 2 bits in a third.
  if (bits > 0) out += static_cast<char>((acc << (8 - bits)) & 0xFF);
  return out;
}

}  // namespace

TEST(Filters, FlateRoundTripAndTruncatedPrefix) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i) + "\n";
  const std::string packed = Deflate(text);
  ASSERT_FALSE(packed.empty());
  EXPECT_EQ(static_cast<unsigned char>(packed[0]), 0x78);  // zlib framing
  EXPECT_EQ(Inflate(packed), text);
  // Half of the compressed data still inflates to a leading part of the text rather than to
  // nothing.
  const std::string prefix = Inflate(packed.substr(0, packed.size() / 2));
  EXPECT_FALSE(prefix.empty());
  EXPECT_EQ(text.compare(0, prefix.size(), prefix), 0);
  EXPECT_EQ(Inflate(""), "");
  // Empty or non-zlib input inflates to an empty string instead of failing.
  EXPECT_EQ(Inflate("garbage"), "");
  EXPECT_EQ(Deflate(""), "");
}

TEST(Filters, PngAndTiffPredictors) {
  TPredictorParams png;
  png.Predictor = 12;
  png.Columns = 4;
  // Predictor 12 is PNG Up: with one colour and 4 columns, each row is a tag byte 2 plus 4 bytes.
  // The first row adds to an all-zero row, giving 1s, and the second adds those, giving 2s.
  EXPECT_EQ(ApplyPredictor(Bytes({2, 1, 1, 1, 1, 2, 1, 1, 1, 1}), png), Bytes({1, 1, 1, 1, 2, 2, 2, 2}));
  TPredictorParams sub;
  sub.Predictor = 11;
  sub.Colors = 3;
  sub.Columns = 2;
  // Sub with 3 colours looks back 3 bytes, so after 5, 6, 7 the next bytes are 1+5, 1+6 and 1+7.
  EXPECT_EQ(ApplyPredictor(Bytes({1, 5, 6, 7, 1, 1, 1}), sub), Bytes({5, 6, 7, 6, 7, 8}));
  // Average and Paeth over two rows; an incomplete last row is dropped.
  TPredictorParams two;
  two.Predictor = 15;
  two.Columns = 2;
  // Rows are 3 bytes. Tag 0 keeps 10, 20. Tag 3 averages left and up: 2+10/2 = 7 and 2+(7+20)/2 =
  // 15. Tag 4 picks by Paeth, both times the byte above: 1+7 = 8 and 1+15 = 16. The lone 9 is the
  // incomplete row.
  EXPECT_EQ(ApplyPredictor(Bytes({0, 10, 20, 3, 2, 2, 4, 1, 1, 9}), two), Bytes({10, 20, 7, 15, 8, 16}));
  TPredictorParams tiff;
  tiff.Predictor = 2;
  tiff.Columns = 3;
  // TIFF predictor 2 adds each byte to the one before it within a row of 3, modulo 256: 5+250 =
  // 255, and 255+10 wraps to 9.
  EXPECT_EQ(ApplyPredictor(Bytes({1, 1, 1, 5, 250, 10}), tiff), Bytes({1, 2, 3, 5, 255, 9}));
  tiff.Colors = 2;  // only 1, 3 or 4 colours are handled
  // Unsupported parameters return the input unchanged rather than empty.
  EXPECT_EQ(ApplyPredictor(Bytes({1, 1, 1, 1}), tiff), Bytes({1, 1, 1, 1}));
  png.BitsPerComponent = 4;  // only 8 bits per component
  EXPECT_EQ(ApplyPredictor(Bytes({2, 1}), png), Bytes({2, 1}));
}

TEST(Filters, ASCII85) {
  // z stands for four zero bytes, whitespace inside the data is skipped, and without the ~> end
  // marker nothing is returned.
  EXPECT_EQ(ASCII85Decode("z~>"), std::string(4, '\0'));
  EXPECT_EQ(ASCII85Decode("87cURD]j7BEbo7~>"), "Hello world");
  EXPECT_EQ(ASCII85Decode("87cU RD]j\n7BEbo7 ~>"), "Hello world");
  EXPECT_EQ(ASCII85Decode("87cURD]j7BEbo7"), "");  // no end marker
  EXPECT_EQ(ASCII85Decode("uuuuu~>"), std::string(4, '\0'));  // above 2^32-1
}

TEST(Filters, LZW) {
  // 256 is the clear code and 257 the end code, so only the two literal bytes come out.
  EXPECT_EQ(LZWDecode(LzwCodes({256, 65, 66, 257}), 1), "AB");
  // 258 = "AB" defined by the first pair, 259 = "BA"; the code equal to the next free one
  // (the KwKwK case) repeats the previous entry plus its first byte.
  EXPECT_EQ(LZWDecode(LzwCodes({65, 66, 258, 260, 257}), 1), "ABABABA");
  // A clear code in the middle starts a fresh table.
  EXPECT_EQ(LZWDecode(LzwCodes({65, 66, 256, 67, 258, 257}), 1), "ABCCC");
  EXPECT_EQ(LZWDecode("", 1), "");
}

TEST(Filters, ChainAppliesFiltersInOrderWithTheirParameters) {
  TPDFStructure pool;
  TPDFObject* parsed = pool.ParseObject("<< /Filter [/ASCIIHexDecode /FlateDecode] /DecodeParms [null << /Predictor 12 /Columns 2 >>] >>");
  ASSERT_NE(parsed, nullptr);
  // Two PNG rows of 2 columns: tag 0 keeps 7, 8, and tag 2 adds the row above, giving 8, 9.
  const std::string rows = Bytes({0, 7, 8, 2, 1, 1});
  const std::string packed = Deflate(rows);
  std::string hex;
  for (unsigned char c : packed) {
    const char* digits = "0123456789abcdef";
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  // The hex text, ended by >, is decoded first, then inflated, then the predictor from the second
  // DecodeParms entry is undone; the null entry gives ASCIIHexDecode no parameters.
  TPDFStream* stream = pool.NewStreamWithDict(parsed->AsDictionary(), hex + ">");
  EXPECT_EQ(stream->Decoded(), Bytes({7, 8, 8, 9}));
  TPDFStream* plain = pool.NewStream("as is");
  EXPECT_EQ(plain->Decoded(), "as is");
  TPDFObject* unknown = pool.ParseObject("<< /Filter /DCTDecode >>");
  // An unhandled filter such as DCTDecode leaves the data as it is.
  EXPECT_EQ(pool.NewStreamWithDict(unknown->AsDictionary(), "jpeg")->Decoded(), "jpeg");
}

TEST(Filters, SetContentReplacesFilterAndParameters) {
  TPDFStructure pool;
  TPDFObject* parsed = pool.ParseObject("<< /Filter /LZWDecode /DecodeParms << /Predictor 12 >> /Length 3 >>");
  TPDFStream* stream = pool.NewStreamWithDict(parsed->AsDictionary(), "old");
  // With true the content is deflated: Filter becomes FlateDecode, the old DecodeParms go, and
  // Length follows the new data.
  stream->SetContent("q 1 0 0 1 0 0 cm Q", true);
  EXPECT_EQ(stream->Dict()->GetText("Filter"), "FlateDecode");
  EXPECT_EQ(stream->Dict()->GetValue("DecodeParms"), nullptr);
  EXPECT_EQ(stream->Dict()->GetInteger("Length", -1), static_cast<long>(stream->Data.size()));
  EXPECT_EQ(stream->Decoded(), "q 1 0 0 1 0 0 cm Q");
  // With false the data is stored raw and Filter is removed.
  stream->SetContent("plain", false);
  EXPECT_EQ(stream->Dict()->GetValue("Filter"), nullptr);
  EXPECT_EQ(stream->Data, "plain");
}
