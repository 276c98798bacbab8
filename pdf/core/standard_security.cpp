/*
 * Implements the key and password computations of the PDF standard security handler for revisions
 * below 5 with MD5 and RC4, and hands revision 5 and up to the AES-256 routines. ComputeOwnerEntry
 * and ComputeUserEntry build /O and /U. ComputeFileKey derives the file key from the padded
 * password, /O, /P, the first ID string and the metadata flag. A user password is checked by
 * recomputing /U from that key and comparing. An owner password is checked by deciphering /O with
 * the owner key to recover the user password, then checking that. PermissionValue and
 * PermissionsFromValue map between /P and two small bit sets.
 */
#include "pdf/core/standard_security.h"

#include <algorithm>

#include "pdf/core/md5.h"
#include "pdf/core/pdf_doc_encoding.h"
#include "pdf/core/rc4.h"
#include "pdf/core/saslprep.h"
#include "pdf/core/standard_security_aes256.h"

namespace veltrane::pdf {
namespace {

constexpr unsigned char kPadding[32] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41,
                                        0x64, 0x00, 0x4E, 0x56, 0xFF, 0xFA, 0x01, 0x08,
                                        0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68, 0x3E, 0x80,
                                        0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

std::string DigestString(Md5& md5) {
  auto d = md5.Final();
  return std::string(reinterpret_cast<const char*>(d.data()), d.size());
}

int KeyBytesFor(int revision, int keyBytes) {
  // Revision 2 and below always use 5-byte keys; later revisions take the requested length clamped
  // to 5 to 16 bytes.
  if (revision <= 2) return 5;
  return std::clamp(keyBytes, 5, 16);
}

// XORs each key byte with the low byte of value; this makes the 19 derived keys used from revision
// 3 on.
std::string XorKey(std::string_view key, int value) {
  std::string out(key);
  for (char& c : out) c = char(uint8_t(c) ^ uint8_t(value));
  return out;
}

// Steps 1-4 of algorithm 3.3: the RC4 key that enciphers the padded user password into /O.
std::string OwnerKey(std::string_view owner, int revision, int keyBytes) {
  std::string d = Md5Bytes(PadPassword(owner));
  // Revision 3 and up rehash the digest 50 more times.
  if (revision >= 3) {
    for (int i = 0; i < 50; ++i) d = Md5Bytes(d);
  }
  return d.substr(0, size_t(KeyBytesFor(revision, keyBytes)));
}

bool UserEntryMatches(const StandardSecurityParams& params, std::string_view computed) {
  // Revision 3 and up leave the last 16 bytes arbitrary.
  size_t compare = params.revision >= 3 ? 16 : 32;
  return params.U.size() >= compare && computed.size() >= compare &&
         std::equal(computed.begin(), computed.begin() + long(compare), params.U.begin());
}

}  // namespace

std::string_view PasswordPadding() {
  return std::string_view(reinterpret_cast<const char*>(kPadding), sizeof kPadding);
}

std::string PasswordBytes(std::string_view password, int revision) {
  // Revision 5 and up pass passwords through SASLprep and older revisions through PDFDocEncoding;
  // when conversion fails, the raw bytes are used.
  if (revision >= 5) return SaslPrep(password).value_or(std::string(password));
  return Utf8ToPdfDocEncoding(password).value_or(std::string(password));
}

std::string PadPassword(std::string_view password) {
  // Truncates to 32 bytes or fills up from the padding, so the result is always 32 bytes; a 5-byte
  // password gets the first 27 padding bytes.
  std::string out(password.substr(0, 32));
  out.append(PasswordPadding().substr(0, 32 - out.size()));
  return out;
}

std::string ComputeOwnerEntry(std::string_view owner, std::string_view user, int revision,
                              int keyBytes) {
  // An empty owner password falls back to the user password.
  std::string key = OwnerKey(owner.empty() ? user : owner, revision, keyBytes);
  std::string o = Rc4Crypt(key, PadPassword(user));
  if (revision >= 3) {
    // Revision 3 and up encipher 19 more times with the key XORed by 1 through 19.
    for (int i = 1; i <= 19; ++i) Rc4CryptInPlace(XorKey(key, i), o);
  }
  return o;
}

std::string ComputeFileKey(const StandardSecurityParams& params, std::string_view userPassword) {
  const int n = KeyBytesFor(params.revision, params.keyBytes);
  Md5 md5;
  md5.Update(PadPassword(userPassword));
  md5.Update(params.O.substr(0, 32));
  uint8_t p[4];
  // /P enters as four bytes, low byte first; -4 gives FC FF FF FF.
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(uint32_t(params.P) >> (8 * i));
  md5.Update(p, 4);
  md5.Update(params.id0);
  // Revision 4 and up hash four extra bytes when metadata stays unencrypted.
  if (params.revision >= 4 && !params.encryptMetadata) md5.Update("\xff\xff\xff\xff", 4);
  std::string d = DigestString(md5);
  if (params.revision >= 3) {
    // Each of the 50 rounds rehashes only the first n bytes of the previous digest.
    for (int i = 0; i < 50; ++i) d = Md5Bytes(std::string_view(d).substr(0, size_t(n)));
  }
  return d.substr(0, size_t(n));
}

std::string ComputeUserEntry(std::string_view fileKey, std::string_view id0, int revision) {
  // In revision 2, /U is the padding enciphered with the file key.
  if (revision <= 2) return Rc4Crypt(fileKey, PasswordPadding());
  Md5 md5;
  md5.Update(PasswordPadding());
  md5.Update(id0);
  std::string u = DigestString(md5);
  Rc4CryptInPlace(fileKey, u);
  for (int i = 1; i <= 19; ++i) Rc4CryptInPlace(XorKey(fileKey, i), u);
  // The 16-byte result is extended with zero bytes to 32.
  u.append(16, '\0');
  return u;
}

std::optional<std::string> CheckUserPassword(const StandardSecurityParams& params,
                                             std::string_view password) {
  if (params.revision >= 5) return CheckAes256UserPassword(params, password);
  std::string key = ComputeFileKey(params, password);
  // On a match the file key itself is returned, ready for decryption.
  if (UserEntryMatches(params, ComputeUserEntry(key, params.id0, params.revision))) return key;
  return std::nullopt;
}

std::string RecoverUserPassword(const StandardSecurityParams& params, std::string_view owner) {
  std::string key = OwnerKey(owner, params.revision, params.keyBytes);
  std::string user = params.O.substr(0, 32);
  if (params.revision <= 2) {
    Rc4CryptInPlace(key, user);
  } else {
    // Revision 3 and up undo the 20 encipherings in reverse, XOR values 19 down to 0; XOR with 0
    // leaves the plain key.
    for (int i = 19; i >= 0; --i) Rc4CryptInPlace(XorKey(key, i), user);
  }
  return user;
}

std::optional<std::string> CheckOwnerPassword(const StandardSecurityParams& params,
                                              std::string_view password) {
  if (params.revision >= 5) return CheckAes256OwnerPassword(params, password);
  return CheckUserPassword(params, RecoverUserPassword(params, password));
}

int32_t PermissionValue(PermissionBits permissions, bool strength128, bool shortForm) {
  // Starts with every bit set except the two lowest, and each permission not granted clears its
  // bit; the extended bits are cleared only at 128-bit strength and otherwise stay set.
  uint32_t p = uint32_t(-4);
  auto clearUnless = [&p](bool granted, uint32_t bit) {
    if (!granted) p &= ~bit;
  };
  clearUnless(permissions.basic & 1, 4);
  clearUnless(permissions.basic & 4, 8);
  clearUnless(permissions.basic & 2, 16);
  clearUnless(permissions.basic & 8, 32);
  if (strength128) {
    clearUnless(permissions.extended & 1, 256);
    clearUnless(permissions.extended & 2, 512);
    clearUnless(permissions.extended & 4, 1024);
    clearUnless(permissions.extended & 8, 2048);
  }
  // The short form keeps the low 16 bits, so the value is positive; granting nothing without
  // strength128 gives 0xFFC0, 65472.
  if (shortForm) p &= 0xFFFF;
  return int32_t(p);
}

PermissionBits PermissionsFromValue(int32_t value) {
  uint32_t p = uint32_t(value);
  PermissionBits out;
  // Basic bits 1, 2, 4 and 8 come from /P bits 4, 16, 8 and 32, the same mapping PermissionValue
  // writes.
  if (p & 4) out.basic |= 1;
  if (p & 16) out.basic |= 2;
  if (p & 8) out.basic |= 4;
  if (p & 32) out.basic |= 8;
  if (p & 256) out.extended |= 1;
  if (p & 512) out.extended |= 2;
  if (p & 1024) out.extended |= 4;
  if (p & 2048) out.extended |= 8;
  return out;
}

}  // namespace veltrane::pdf
