#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "pdf/core/saslprep.h"

using veltrane::pdf::SaslPrep;

TEST(SaslPrep, MapsNormalisesAndProhibits) {
  const struct {
    const char* in;
    std::optional<std::string> out;
  } cases[] = {
      // The examples of RFC 4013.
      {"I\xC2\xADX", "IX"},            // soft hyphen mapped to nothing
      {"user", "user"},
      {"USER", "USER"},                // no case folding
      {"\xC2\xAA", "a"},               // feminine ordinal indicator, NFKC
      {"\xE2\x85\xA8", "IX"},          // Roman numeral nine, NFKC
      {"\x07", std::nullopt},          // control character
      {"\xD8\xA7" "1", std::nullopt},  // right-to-left text must end right-to-left
      // Composition, Hangul and spaces.
      {"e\xCC\x81t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},                // e + combining acute -> é
      {"a\xCC\xA3\xCC\x82", "\xE1\xBA\xAD"},                      // reordered marks compose: ậ
      {"\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8", "\xEA\xB0\x81"},   // jamo -> one syllable
      {"\xEA\xB0\x81", "\xEA\xB0\x81"},                           // and a syllable stays
      {"pass\xC2\xA0word", "pass word"},                          // no-break space -> space
      {"\xEF\xAC\x81" "le", "file"},                              // ligature fi
      {"\xE5\xAF\x86\xE7\xA0\x81", "\xE5\xAF\x86\xE7\xA0\x81"},   // CJK unchanged
      {"\xD8\xA7\xD8\xA8", "\xD8\xA7\xD8\xA8"},                   // right-to-left alone is fine
      {"\xD8\xA7" "a\xD8\xA8", std::nullopt},                     // mixed directions
      {"\xEE\x80\x80", std::nullopt},                             // private use
      {"\xC3\x28", std::nullopt},                                 // not UTF-8
      {"\xED\xA0\x80", std::nullopt},                             // a surrogate in UTF-8
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(SaslPrep(c.in), c.out) << c.in;
}
