#pragma once
// What an /Encrypt dictionary of the standard security handler says, and the per-object
// ciphers it implies. Independent of the object model, so that any reader of PDF bytes (the
// document, the direct-access reader of the merge) can decrypt strings and streams with it.
//
//   EncryptionEntries e = ...;              // filled from /Encrypt
//   if (e.Mode() == 1) {
//     auto key = CheckUserPassword(e.Params(id0), "");
//     ObjectCipher cipher(*key, e.stringMethod, e.streamMethod);
//     cipher.Decrypt(CryptTarget::String, 12, 0, bytes);
//   }

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "pdf/core/standard_security.h"

namespace veltrane::pdf {

// Aes: AESV2, AES-128 with per-object keys; Aes256: AESV3, AES-256 with the file key itself.
enum class CryptMethod : uint8_t { Identity, Rc4, Aes, Aes256 };
enum class CryptTarget : uint8_t { String, Stream };

// What a new encryption writes: RC4 40-bit (/V 1 /R 2), RC4 128-bit (/V 2 /R 3), AES-128
// (/V 4 /R 4, crypt filter AESV2) or AES-256 (/V 5 /R 6, crypt filter AESV3).
enum class EncryptionCipher : uint8_t { Rc4Bits40, Rc4Bits128, Aes128, Aes256 };

struct EncryptionEntries {
  std::string filter;  // /Filter
  int version = 0;     // /V
  int revision = 0;    // /R
  int lengthBits = 0;  // /Length, 0 when absent
  int32_t P = 0;
  std::string O, U;
  std::string OE, UE, Perms;    // /V 5 only
  bool encryptMetadata = true;  // /EncryptMetadata
  // Filled for /V 4 and 5 from /StrF, /StmF and the crypt filters they name in /CF.
  CryptMethod stringMethod = CryptMethod::Rc4;
  CryptMethod streamMethod = CryptMethod::Rc4;
  int filterBits = 0;  // key length a crypt filter asks for, 0 when none
  bool filtersUnderstood = true;

  // 1: the standard handler with a revision and methods we read (2-4 with RC4 or AES-128,
  // 5-6 with AES-256); 2: encrypted in a way we do not handle (other handlers, unknown filters).
  int Mode() const;
  // Key length in bits: 40 for /V 1, /Length (40 when absent) for /V 2, the crypt filter's
  // length or 128 for /V 4, 256 for /V 5.
  int KeyBits() const;
  StandardSecurityParams Params(std::string_view id0) const;
};

// Crypts strings and stream data of one document with per-object keys.
class ObjectCipher {
 public:
  ObjectCipher() = default;
  ObjectCipher(std::string fileKey, CryptMethod strings, CryptMethod streams)
      : fileKey_(std::move(fileKey)), strings_(strings), streams_(streams) {}

  const std::string& FileKey() const { return fileKey_; }
  CryptMethod MethodFor(CryptTarget target) const {
    return target == CryptTarget::String ? strings_ : streams_;
  }
  // MD5(file key + number (3 bytes LE) + generation (2 bytes LE) [+ "sAlT" for AES]),
  // cut to min(n + 5, 16) bytes; for AES-256 the file key itself.
  std::string ObjectKey(int32_t number, int32_t generation, CryptMethod method) const;

  // In place. AES data that cannot be deciphered are left as they are; Decrypt then returns
  // false.
  bool Decrypt(CryptTarget target, int32_t number, int32_t generation, std::string& bytes) const;
  void Encrypt(CryptTarget target, int32_t number, int32_t generation, std::string& bytes) const;

 private:
  std::string fileKey_;
  CryptMethod strings_ = CryptMethod::Rc4;
  CryptMethod streams_ = CryptMethod::Rc4;
};

}  // namespace veltrane::pdf
