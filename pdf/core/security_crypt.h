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

enum class CryptMethod : uint8_t { Identity, Rc4, Aes };
enum class CryptTarget : uint8_t { String, Stream };

struct EncryptionEntries {
  std::string filter;  // /Filter
  int version = 0;     // /V
  int revision = 0;    // /R
  int lengthBits = 0;  // /Length, 0 when absent
  int32_t P = 0;
  std::string O, U;
  bool encryptMetadata = true;  // /EncryptMetadata
  // Filled for /V 4 from /StrF, /StmF and the crypt filters they name in /CF.
  CryptMethod stringMethod = CryptMethod::Rc4;
  CryptMethod streamMethod = CryptMethod::Rc4;
  int filterBits = 0;  // key length a crypt filter asks for, 0 when none
  bool filtersUnderstood = true;

  // 1: the standard handler with a revision and methods we read (2-4, RC4 or AES-128);
  // 2: encrypted in a way we do not handle (other handlers, AES-256, unknown filters).
  int Mode() const;
  // Key length in bits: 40 for /V 1, /Length (40 when absent) for /V 2, the crypt filter's
  // length or 128 for /V 4.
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
  // cut to min(n + 5, 16) bytes.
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
