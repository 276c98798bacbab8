// The keyed hash behind large dictionaries' index, against the reference vectors of its authors.
#include <gtest/gtest.h>

#include <string>

#include "pdf/core/siphash.h"

using namespace veltrane::pdf;

TEST(SipHash, ReferenceVectors) {
  const SipHashKey key{0x0706050403020100ULL, 0x0F0E0D0C0B0A0908ULL};  // bytes 00..0f
  std::string message;
  for (char c = 0; c < 15; ++c) message += c;  // bytes 00..0e
  EXPECT_EQ(SipHash(key, "", 2, 4), 0x726FDB47DD0E0E31ULL);
  EXPECT_EQ(SipHash(key, message, 2, 4), 0xA129CA6149BE45E5ULL);
  EXPECT_EQ(ProcessKeyedHash(message), ProcessKeyedHash(std::string(message)));
  EXPECT_NE(ProcessKeyedHash("A"), ProcessKeyedHash("B"));
}
