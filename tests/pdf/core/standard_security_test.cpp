// Key and password computations of the standard security handler, checked against entries
// and file keys that an independent tool produced for the passwords "user" and "owner".
#include <gtest/gtest.h>

#include "pdf/core/standard_security.h"

using namespace veltrane::pdf;

namespace {

// Turns each pair of hex digits into one byte; a trailing odd digit is ignored.
std::string FromHex(std::string_view hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += char(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return out;
}

// One case: revision, key length in bytes and /P, with O, U and the file key given as hex.
struct Vector {
  const char* name;
  int revision, keyBytes, P;
  const char *O, *U, *key;
};

const Vector kVectors[] = {
    {"rc4-40", 2, 5, -16, "94e8094419662a774442fb072e3d9f19e9d130ec09a4d0061e78fe920f7ab62f",
     "d172c12da909d37d88d4759b0d3e04995d1610d7d1c00012665e20d71ae1aef4", "b0c1740b42"},
    {"rc4-128", 3, 16, -2068, "0ba3835f88f90388e74e54584125ce142be0de24c6b0d37746e075b891756671",
     "4a1d58e3b8fd35c8778a5f529f1785110122456a91bae5134273a6db134c87c4",
     "43327eca078321dbe11d807c46e23345"},
    {"aes-128", 4, 16, -4, "0ba3835f88f90388e74e54584125ce142be0de24c6b0d37746e075b891756671",
     "763f954d16622015ee88b60b3eb8f7590122456a91bae5134273a6db134c87c4",
     "55831911f0f2b9a08ac3cbcc766166db"},
};

StandardSecurityParams ParamsOf(const Vector& v) {
  StandardSecurityParams p;
  p.revision = v.revision;
  p.keyBytes = v.keyBytes;
  p.O = FromHex(v.O);
  p.U = FromHex(v.U);
  p.P = v.P;
  // Every vector shares this first file ID.
  p.id0 = FromHex("31415926535897932384626433832795");
  return p;
}

}  // namespace

// Computing O from the two passwords reproduces the stored O. The swapped passwords and the empty
// one give nothing, and the owner password recovers the padded user password.
TEST(StandardSecurity, PasswordsOfForeignFilesGiveTheirFileKeys) {
  for (const auto& v : kVectors) {
    SCOPED_TRACE(v.name);
    auto params = ParamsOf(v);
    EXPECT_EQ(ComputeOwnerEntry("owner", "user", v.revision, v.keyBytes), params.O);
    EXPECT_EQ(CheckUserPassword(params, "user"), FromHex(v.key));
    // The owner password yields the same file key as the user password.
    EXPECT_EQ(CheckOwnerPassword(params, "owner"), FromHex(v.key));
    EXPECT_FALSE(CheckUserPassword(params, "owner"));
    EXPECT_FALSE(CheckOwnerPassword(params, "user"));
    EXPECT_FALSE(CheckUserPassword(params, ""));
    EXPECT_EQ(RecoverUserPassword(params, "owner"), PadPassword("user"));
  }
}

// UTF-8 text becomes single bytes when every character has a code, so é gives 0xE9 and the euro
// sign 0xA0. Otherwise, as with CJK text or bytes that are not UTF-8, the input bytes are used
// unchanged.
TEST(StandardSecurity, PasswordBytesArePDFDocEncodingWhereEveryCharacterFits) {
  EXPECT_EQ(PasswordBytes(""), "");
  EXPECT_EQ(PasswordBytes("secret"), "secret");
  EXPECT_EQ(PasswordBytes("\xC3\xA9\xE2\x82\xAC"), "\xE9\xA0");          // é and the euro sign
  EXPECT_EQ(PasswordBytes("\xE5\xAF\x86\xE7\xA0\x81"), "\xE5\xAF\x86\xE7\xA0\x81");  // no codes: as typed
  EXPECT_EQ(PasswordBytes("\xE9"), "\xE9");  // not UTF-8: as typed
}

// Revision 2 reproduces the vector's U; revision 3 gives 32 bytes whose last 16 are zero.
TEST(StandardSecurity, UserEntryShapes) {
  auto params = ParamsOf(kVectors[0]);
  EXPECT_EQ(ComputeUserEntry(FromHex(kVectors[0].key), params.id0, 2), params.U);
  std::string u3 = ComputeUserEntry(std::string(16, 'k'), params.id0, 3);
  ASSERT_EQ(u3.size(), 32u);
  EXPECT_EQ(u3.substr(16), std::string(16, '\0'));
}

// O, the file key and U are built from an empty user password. The empty text then passes as user,
// and only "boss" passes as owner.
TEST(StandardSecurity, EmptyUserPasswordIsAcceptedAsUser) {
  StandardSecurityParams p;
  p.revision = 3;
  p.keyBytes = 16;
  p.P = -4;
  p.id0 = "0123456789abcdef";
  p.O = ComputeOwnerEntry("boss", "", 3, 16);
  std::string key = ComputeFileKey(p, "");
  p.U = ComputeUserEntry(key, p.id0, 3);
  EXPECT_EQ(CheckUserPassword(p, ""), key);
  EXPECT_EQ(CheckOwnerPassword(p, "boss"), key);
  EXPECT_FALSE(CheckOwnerPassword(p, ""));
}

// Passwords shorter than 32 bytes are filled from the padding after their own bytes; a 40-byte one
// is cut to 32.
TEST(StandardSecurity, PaddingCutsAndFills) {
  EXPECT_EQ(PadPassword("").substr(0, 4), "\x28\xBF\x4E\x5E");
  EXPECT_EQ(PadPassword("ab").substr(0, 3), "ab\x28");
  EXPECT_EQ(PadPassword(std::string(40, 'x')), std::string(32, 'x'));
}

// The last case expects -4 with bit values 8, 16, 32, 256, 512 and 1024 cleared.
TEST(StandardSecurity, PermissionValues) {
  const struct {
    PermissionBits granted;
    bool strength128, shortForm;
    int32_t p;
  } cases[] = {
      {{15, 15}, true, false, -4},
      {{0, 0}, true, false, -3904},
      {{0, 0}, false, false, -64},
      {{0, 15}, false, false, -64},  // extended bits need 128-bit strength
      {{0, 0}, true, true, 61632},
      {{15, 15}, true, true, 65532},
      {{1, 8}, true, false, -4 & ~(8 | 16 | 32 | 256 | 512 | 1024)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PermissionValue(c.granted, c.strength128, c.shortForm), c.p) << c.p;
  }
  // -4 without bit values 8 and 256 decodes to basic 1|2|8 and extended 2|4|8, so each cleared bit
  // removes one right from one of the two sets.
  PermissionBits back = PermissionsFromValue(-4 & ~(8 | 256));
  EXPECT_EQ(back.basic, 1 | 2 | 8);
  EXPECT_EQ(back.extended, 2 | 4 | 8);
}
