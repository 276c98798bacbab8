/*
 * Checks that EncodeFingerprint turns the handler's fields into text made only of upper-case hex
 * digits under a cipher key, and that DecodeFingerprint gives every field back even when spaces or
 * line breaks have been added. A different key, an empty text or a text cut short decode to
 * nothing.
 */
#include <gtest/gtest.h>

#include "pdf/core/security_fingerprint.h"

using namespace veltrane::pdf;

TEST(SecurityFingerprint, RoundTripsAndRejectsForeignText) {
  FingerprintFields f;
  // O starts with a NUL and a 0xFF byte, so the round trip has to carry arbitrary bytes and not
  // just text.
  f.O = std::string("\x01\x00\xff", 3) + std::string(29, 'o');
  f.U = std::string(32, 'u');
  f.keyBits = 128;
  f.P = -3904;
  f.version = 2;
  f.revision = 3;
  f.idText = "[ <00AB> <00AB> ]";
  f.key = std::string(16, '\x7f');
  std::string text = EncodeFingerprint(f, "cipherkey");
  EXPECT_EQ(text.find_first_not_of("0123456789ABCDEF"), std::string::npos);

  // Line breaks and spaces a user may add when pasting do not matter.
  std::string spaced = text.substr(0, 10) + " \n" + text.substr(10);
  auto back = DecodeFingerprint(spaced, "cipherkey");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->O, f.O);
  EXPECT_EQ(back->U, f.U);
  EXPECT_EQ(back->keyBits, 128);
  EXPECT_EQ(back->P, -3904);
  EXPECT_EQ(back->version, 2);
  EXPECT_EQ(back->revision, 3);
  EXPECT_EQ(back->idText, f.idText);
  EXPECT_EQ(back->key, f.key);

  EXPECT_FALSE(DecodeFingerprint(text, "otherkey!"));
  EXPECT_FALSE(DecodeFingerprint("", "cipherkey"));
  // Dropping the last 8 hex digits leaves text that still looks well formed, yet decoding must
  // fail.
  EXPECT_FALSE(DecodeFingerprint(text.substr(0, text.size() - 8), "cipherkey"));  // truncated
}
