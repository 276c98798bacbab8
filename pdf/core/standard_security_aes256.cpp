/*
 * Computes and checks the AES-256 password entries. Aes256PasswordHash is the shared core: a
 * single SHA-256 for revision 5, and for revision 6 an iterated loop of AES and SHA-2 rounds.
 * MakeAes256Entries builds /U before /O, because the owner hashes take the finished 48-byte /U as
 * input. Each of those entries is a 32-byte hash followed by an 8-byte validation salt and an
 * 8-byte key salt. The check functions first compare the hash over the validation salt with the
 * stored hash, and only on a match decipher /UE or /OE with the hash over the key salt.
 */
#include "pdf/core/standard_security_aes256.h"

#include "pdf/core/aes.h"
#include "pdf/core/sha2.h"

namespace veltrane::pdf {
namespace {

// Longer passwords are cut to this length before hashing, so a caller that has not cut them still
// gets the same hash.
constexpr size_t kMaxPasswordBytes = 127;

std::string_view Cut(std::string_view password) { return password.substr(0, kMaxPasswordBytes); }

// Returns an empty string instead of letting substr throw when `from` is past the end; a short
// tail yields fewer than `count` bytes.
std::string Slice(std::string_view bytes, size_t from, size_t count) {
  return from < bytes.size() ? std::string(bytes.substr(from, count)) : std::string();
}

// The file key enciphered (or deciphered) with an intermediate key: AES-256, zero IV, no padding.
std::string CryptFileKey(std::string_view intermediate, std::string_view data, bool encrypt) {
  return AesCbcBlocks(intermediate, Aes::Block{}, data, encrypt);
}

std::string PermsBlock(int32_t P, bool encryptMetadata) {
  std::string block(16, '\0');
  // P is stored little-endian in bytes 0 to 3: for P = -4 (0xFFFFFFFC), bytes 0 to 3 are FC FF FF
  // FF.
  for (int i = 0; i < 4; ++i) block[size_t(i)] = char(uint8_t(uint32_t(P) >> (8 * i)));
  for (int i = 4; i < 8; ++i) block[size_t(i)] = char(0xFF);
  block[8] = encryptMetadata ? 'T' : 'F';
  block.replace(9, 3, "adb");
  // Only bytes 12 to 15 are random, so two entries for the same P and flag differ only in their
  // last block bytes before enciphering.
  block.replace(12, 4, RandomBytes(4));
  return block;
}

}  // namespace

std::string Aes256PasswordHash(std::string_view password, std::string_view salt,
                               std::string_view userEntry, int revision) {
  password = Cut(password);
  // Only the first 48 bytes of /U take part, so anything stored after them does not change the
  // hash.
  userEntry = userEntry.substr(0, 48);
  Sha256 first;
  first.Update(password);
  first.Update(salt);
  first.Update(userEntry);
  std::string k = first.Final();
  // Revision 5 stops after this one SHA-256 round.
  if (revision < 6) return k;
  // Rounds of AES-128 and a SHA-2 chosen by the cipher text, at least 64 of them and then
  // until the last byte of E is no larger than the round number - 32.
  std::string repeated;
  std::string e;
  for (int round = 0;; ++round) {
    // K is 32, 48 or 64 bytes depending on the previous round's hash, so the block length changes
    // from round to round. Repeating it 64 times always gives a multiple of 16 bytes, as CBC
    // without padding requires.
    std::string block = std::string(password) + k + std::string(userEntry);
    repeated.clear();
    repeated.reserve(block.size() * 64);
    for (int i = 0; i < 64; ++i) repeated += block;
    Aes::Block iv;
    std::copy(k.begin() + 16, k.begin() + 32, iv.begin());
    // The AES-128 key is bytes 0 to 15 of K and the IV is bytes 16 to 31, so K must hold at least
    // 32 bytes here; every hash chosen below does.
    e = AesCbcBlocks(std::string_view(k).substr(0, 16), iv, repeated, true);
    // The first 16 bytes of E as a number modulo 3 equal the sum of those bytes modulo 3.
    unsigned sum = 0;
    for (int i = 0; i < 16; ++i) sum += uint8_t(e[size_t(i)]);
    switch (sum % 3) {
      case 0: k = Sha256Bytes(e); break;
      case 1: k = Sha384Bytes(e); break;
      default: k = Sha512Bytes(e); break;
    }
    // This runs at least 64 rounds (round indices 0 to 63). After that, it stops once the last
    // byte of E is at most round + 1 - 32. For example, if the last byte of E is 40, the test
    // fails at index 63 (threshold 32) and first passes at index 71 (threshold 40).
    if (round + 1 >= 64 && uint8_t(e.back()) <= unsigned(round + 1 - 32)) break;
  }
  // SHA-384 and SHA-512 leave 48 or 64 bytes, so the result is cut to 32.
  return k.substr(0, 32);
}

Aes256Entries MakeAes256Entries(std::string_view owner, std::string_view user, std::string_view fileKey,
                                int32_t P, bool encryptMetadata) {
  if (owner.empty()) owner = user;
  Aes256Entries e;
  const std::string userValidation = RandomBytes(8), userKeySalt = RandomBytes(8);
  // The user hashes use an empty user entry; /U is the hash, then the validation salt, then the
  // key salt.
  e.U = Aes256PasswordHash(user, userValidation, "", 6) + userValidation + userKeySalt;
  e.UE = CryptFileKey(Aes256PasswordHash(user, userKeySalt, "", 6), fileKey, true);
  const std::string ownerValidation = RandomBytes(8), ownerKeySalt = RandomBytes(8);
  // e.U must already be complete here, because the owner hashes mix it in.
  e.O = Aes256PasswordHash(owner, ownerValidation, e.U, 6) + ownerValidation + ownerKeySalt;
  e.OE = CryptFileKey(Aes256PasswordHash(owner, ownerKeySalt, e.U, 6), fileKey, true);
  e.Perms = AesCbcBlocks(fileKey, Aes::Block{}, PermsBlock(P, encryptMetadata), true);
  return e;
}

std::optional<std::string> CheckAes256UserPassword(const StandardSecurityParams& params,
                                                   std::string_view password) {
  const std::string& u = params.U;
  if (u.size() < 48 || params.UE.size() < 32) return std::nullopt;
  // params.revision selects the hash form, so a revision 5 file is checked with plain SHA-256.
  if (Aes256PasswordHash(password, Slice(u, 32, 8), "", params.revision) != u.substr(0, 32)) return std::nullopt;
  std::string key = CryptFileKey(Aes256PasswordHash(password, Slice(u, 40, 8), "", params.revision),
                                 std::string_view(params.UE).substr(0, 32), false);
  // Only a 32-byte deciphered result is returned as a file key.
  if (key.size() != 32) return std::nullopt;
  return key;
}

std::optional<std::string> CheckAes256OwnerPassword(const StandardSecurityParams& params,
                                                    std::string_view password) {
  const std::string& o = params.O;
  if (o.size() < 48 || params.U.size() < 48 || params.OE.size() < 32) return std::nullopt;
  // The owner hashes take exactly the first 48 bytes of /U, the same bytes MakeAes256Entries
  // passed in.
  const std::string_view u = std::string_view(params.U).substr(0, 48);
  if (Aes256PasswordHash(password, Slice(o, 32, 8), u, params.revision) != o.substr(0, 32)) return std::nullopt;
  std::string key = CryptFileKey(Aes256PasswordHash(password, Slice(o, 40, 8), u, params.revision),
                                 std::string_view(params.OE).substr(0, 32), false);
  if (key.size() != 32) return std::nullopt;
  return key;
}

}  // namespace veltrane::pdf
