// MD5, SHA-2, RC4 and AES against the published test vectors.
#include <gtest/gtest.h>

#include <string>

#include "pdf/core/aes.h"
#include "pdf/core/md5.h"
#include "pdf/core/rc4.h"
#include "pdf/core/sha2.h"

using namespace veltrane::pdf;

namespace {

// Reads the text two hex digits at a time. Because the loop needs i + 1 < size, an odd last digit
// is dropped, so "0a1" gives the single byte 0x0a. std::stoi throws if a pair holds no hex digit.
std::string FromHex(std::string_view hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += char(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return out;
}

// Writes each byte as two lowercase digits, high nibble first, so 0xAB becomes "ab". Reading
// through unsigned char keeps bytes of 0x80 and above from going negative before the shift.
std::string ToHex(std::string_view bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

}  // namespace

TEST(Md5, Rfc1321TestSuite) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  // The input text is streamed after the assertion so a failure shows which case it was.
  for (const auto& [text, digest] : cases) EXPECT_EQ(Md5Hex(text), digest) << text;
}

TEST(Md5, PiecewiseUpdatesEqualOneShot) {
  std::string text(1000, '\0');
  // The i * 7 values are truncated to 8 bits, so the bytes vary instead of repeating one value.
  // 1000 bytes is 15 full 64-byte blocks plus 40 more.
  for (size_t i = 0; i < text.size(); ++i) text[i] = char(i * 7);
  // The splits straddle the MD5 block edges. 1 feeds single bytes, 55 and 56 sit on either side of
  // 64 - 8, where the length no longer fits after the pad byte, 63 to 65 sit around one block, and
  // 129 spans two blocks and one byte.
  for (size_t split : {1, 55, 56, 63, 64, 65, 129}) {
    Md5 md5;
    // substr clips the last piece at the end of the text. With a split of 129, seven pieces take
    // 903 bytes and the eighth takes the last 97.
    for (size_t pos = 0; pos < text.size(); pos += split) md5.Update(std::string_view(text).substr(pos, split));
    EXPECT_EQ(md5.Final(), Md5Digest(text)) << split;
  }
}

TEST(Rc4, PublishedVectors) {
  // The classic vectors and RFC 6229 (40-bit and 128-bit keys, first 16 key-stream bytes).
  EXPECT_EQ(ToHex(Rc4Crypt("Key", "Plaintext")), "bbf316e8d940af0ad3");
  EXPECT_EQ(ToHex(Rc4Crypt("Wiki", "pedia")), "1021bf0420");
  EXPECT_EQ(ToHex(Rc4Crypt("Secret", "Attack at dawn")), "4543cb48deea40ac797757fb1333");
  // The RFC 6229 cases cipher zero bytes, so the output is the key stream itself.
  const std::string zeros(16, '\0');
  // These keys are raw bytes, so they are given in hex.
  EXPECT_EQ(ToHex(Rc4Crypt(FromHex("0102030405"), zeros)), "b2396305f03dc027ccc3524a0a1118a8");
  EXPECT_EQ(ToHex(Rc4Crypt(FromHex("0102030405060708090a0b0c0d0e0f10"), zeros)),
            "9ac7cc9a609d1ef7b2932899cde41b97");
}

TEST(Rc4, StreamingEqualsOneShotAndIsSymmetric) {
  std::string data = "The quick brown fox jumps over the lazy dog";
  std::string whole = Rc4Crypt("k", data);
  Rc4 rc4("k");
  std::string parts = data;
  // Process ciphers the buffer in place. Splitting at byte 10 checks that the key-stream position
  // carries over from one call to the next.
  rc4.Process(parts.data(), 10);
  rc4.Process(parts.data() + 10, parts.size() - 10);
  EXPECT_EQ(parts, whole);
  // RC4 XORs the data with a key stream fixed by the key alone, so ciphering the output again
  // gives back the plaintext.
  EXPECT_EQ(Rc4Crypt("k", whole), data);
}

TEST(Aes, Fips197Vectors) {
  // Appendix B and appendices C.1 and C.3 of FIPS-197.
  const struct {
    const char *key, *plain, *cipher;
  } cases[] = {
      {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734",
       "3925841d02dc09fbdc118597196a0b32"},
      {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
       "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "00112233445566778899aabbccddeeff",
       "8ea2b7ca516745bfeafc49904b496089"},
  };
  for (const auto& c : cases) {
    std::string key = FromHex(c.key), plain = FromHex(c.plain);
    // The key length, 16 or 32 bytes in these cases, goes to the constructor with the key bytes.
    Aes aes(reinterpret_cast<const uint8_t*>(key.data()), key.size());
    uint8_t out[16], back[16];
    aes.EncryptBlock(reinterpret_cast<const uint8_t*>(plain.data()), out);
    EXPECT_EQ(ToHex(std::string_view(reinterpret_cast<char*>(out), 16)), c.cipher);
    // Decrypting the cipher block must give back the plaintext block exactly.
    aes.DecryptBlock(out, back);
    EXPECT_EQ(std::string_view(reinterpret_cast<char*>(back), 16), plain);
  }
}

TEST(Aes, CbcPaddingAndRoundTrip) {
  // NIST SP 800-38A F.2.1, first block, followed by one block of padding.
  std::string key = FromHex("2b7e151628aed2a6abf7158809cf4f3c");
  std::string ivBytes = FromHex("000102030405060708090a0b0c0d0e0f");
  Aes::Block iv;
  // ivBytes holds 16 bytes, so it fills the fixed-size Block.
  std::copy(ivBytes.begin(), ivBytes.end(), iv.begin());
  // The result is the 16-byte IV, then the ciphered data block, then a whole ciphered block of
  // padding, because the input is exactly one block: 16 + 16 + 16 = 48.
  std::string sealed = AesCbcEncrypt(key, FromHex("6bc1bee22e409f96e93d7e117393172a"), iv);
  ASSERT_EQ(sealed.size(), 48u);
  // Bytes 16 to 31 are the first cipher block, right after the IV prefix.
  EXPECT_EQ(ToHex(sealed.substr(16, 16)), "7649abac8119b246cee98e9b12e9197d");
  // Decryption takes the IV from the front and strips the padding. The result is dereferenced, so
  // it is a value that can be empty on failure.
  EXPECT_EQ(ToHex(*AesCbcDecrypt(key, sealed)), "6bc1bee22e409f96e93d7e117393172a");

  // F.2.5 (CBC-AES256), first block, without padding.
  std::string key256 = FromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
  // With true, AesCbcBlocks encrypts whole blocks under the given IV, with no IV prefix and no
  // padding. With false, it decrypts.
  EXPECT_EQ(ToHex(AesCbcBlocks(key256, iv, FromHex("6bc1bee22e409f96e93d7e117393172a"), true)),
            "f58c4c04d6e5f1ba779eabfb5f7bfbd6");
  EXPECT_EQ(ToHex(AesCbcBlocks(key256, iv, FromHex("f58c4c04d6e5f1ba779eabfb5f7bfbd6"), false)),
            "6bc1bee22e409f96e93d7e117393172a");

  for (const std::string& k : {key, key256}) {
    for (size_t length : {0, 1, 15, 16, 17, 100}) {
      std::string text(length, 'x');
      // With no IV given, AesCbcEncrypt supplies its own, so only sizes and the round trip are
      // checked.
      std::string random = AesCbcEncrypt(k, text);
      // 16 IV bytes plus the text padded up to the next whole block. For example, length 0 or 15
      // gives 32 and length 16 or 17 gives 48.
      EXPECT_EQ(random.size(), 16 + (length / 16 + 1) * 16);
      EXPECT_EQ(AesCbcDecrypt(k, random), text);
    }
  }
}

TEST(Aes, RejectsWhatCannotBeDeciphered) {
  std::string key(16, 'k');
  // 16 bytes leave no data block after the IV.
  EXPECT_FALSE(AesCbcDecrypt(key, std::string(16, 'a')));  // IV only
  // 40 is not a multiple of 16.
  EXPECT_FALSE(AesCbcDecrypt(key, std::string(40, 'a')));  // not whole blocks
  // A 5-byte key is not an AES key length, so decryption fails.
  EXPECT_FALSE(AesCbcDecrypt("short", std::string(32, 'a')));
  EXPECT_EQ(AesCbcEncrypt("short", "data"), "");
  // "not whole blocks" is exactly 16 characters, so it passes as one block.
  EXPECT_EQ(AesCbcBlocks(key, Aes::Block{}, "not whole blocks", true).size(), 16u);
  // 17 characters is not a whole number of blocks, so nothing is written.
  EXPECT_EQ(AesCbcBlocks(key, Aes::Block{}, "seventeen bytes!!", true), "");
  // A damaged pad byte larger than the text leaves an empty result rather than overrunning.
  Aes::Block iv{};
  // The text is exactly 16 bytes and ends in byte 200. It is sealed as IV, text block and pad
  // block.
  std::string sealed = AesCbcEncrypt(key, std::string(15, 'a') + char(200), iv);
  // Keeping the IV and the first cipher block leaves a decrypted block whose last byte, 200, is
  // taken as the pad count. That is more than the 16 bytes present.
  std::string lastBlockOnly = sealed.substr(0, 32);
  EXPECT_EQ(AesCbcDecrypt(key, lastBlockOnly), "");
}

TEST(Sha2, Fips180Vectors) {
  const std::string million(1000000, 'a');
  // These 56 bytes leave no room for the length in the first SHA-256 block, so padding needs a
  // second block. The 112-byte text below does the same for SHA-512's 128-byte blocks.
  const std::string two = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  const std::string four =
      "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu";
  EXPECT_EQ(ToHex(Sha256Bytes("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(ToHex(Sha256Bytes("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(ToHex(Sha256Bytes(two)), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(ToHex(Sha256Bytes(million)), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
  EXPECT_EQ(ToHex(Sha384Bytes("abc")),
            "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7");
  EXPECT_EQ(ToHex(Sha384Bytes(four)),
            "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712fcc7c71a557e2db966c3e9fa91746039");
  EXPECT_EQ(ToHex(Sha512Bytes("abc")),
            "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd"
            "454d4423643ce80e2a9ac94fa54ca49f");
  EXPECT_EQ(ToHex(Sha512Bytes(four)),
            "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5433a"
            "c7d329eeb6dd26545e96e55b874be909");
}

TEST(Sha2, PiecewiseUpdatesEqualOneShot) {
  std::string text(1000, '\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = char(i * 7);
  // 55 to 65 cover the 64-byte SHA-256 block edges. 111, 112 and 127 to 129 do the same for
  // SHA-512's 128-byte block and its 16-byte length field.
  for (size_t split : {1, 55, 56, 63, 64, 65, 111, 112, 127, 128, 129}) {
    Sha256 a;
    Sha512 b;
    for (size_t pos = 0; pos < text.size(); pos += split) {
      a.Update(std::string_view(text).substr(pos, split));
      b.Update(std::string_view(text).substr(pos, split));
    }
    EXPECT_EQ(a.Final(), Sha256Bytes(text)) << split;
    EXPECT_EQ(b.Final(), Sha512Bytes(text)) << split;
  }
}
