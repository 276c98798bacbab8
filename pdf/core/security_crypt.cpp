/*
 * Interprets the /Encrypt entries of the standard handler. KeyBits and Mode decide the key length
 * and whether the document can be read, and Params passes both on for the password check.
 * ObjectCipher then derives a key for each object from the resulting file key, to crypt strings
 * and streams.
 */
#include "pdf/core/security_crypt.h"

#include <algorithm>

#include "pdf/core/aes.h"
#include "pdf/core/md5.h"
#include "pdf/core/rc4.h"

namespace veltrane::pdf {

int EncryptionEntries::KeyBits() const {
  if (version == 1) return 40;
  if (version == 4) return filterBits > 0 ? filterBits : 128;
  if (version == 5) return 256;
  // /V 2 and any other version: /Length, e.g. 128, or 40 when it is absent.
  return lengthBits > 0 ? lengthBits : 40;
}

int EncryptionEntries::Mode() const {
  if (filter != "Standard") return 2;
  if (version == 5) {
    // AES-256 throughout; a filter of another method with this key would be nonsense.
    auto aes256 = [](CryptMethod m) { return m == CryptMethod::Aes256 || m == CryptMethod::Identity; };
    bool ok = (revision == 5 || revision == 6) && filtersUnderstood && aes256(stringMethod) && aes256(streamMethod);
    return ok ? 1 : 2;
  }
  int bits = KeyBits();
  // E.g. /Length 128 passes, while 132 or 36 make the encryption unhandled.
  if (bits < 40 || bits > 128 || bits % 8 != 0) return 2;
  // The AES-256 methods are accepted only with /V 5.
  if (stringMethod == CryptMethod::Aes256 || streamMethod == CryptMethod::Aes256) return 2;
  if ((version == 1 || version == 2) && (revision == 2 || revision == 3)) return 1;
  if (version == 4 && revision == 4 && filtersUnderstood) return 1;
  return 2;
}

StandardSecurityParams EncryptionEntries::Params(std::string_view id0) const {
  StandardSecurityParams p;
  p.revision = revision;
  // Bytes from bits: 40 gives 5, 256 gives 32.
  p.keyBytes = KeyBits() / 8;
  p.O = O;
  p.U = U;
  p.OE = OE;
  p.UE = UE;
  p.Perms = Perms;
  p.P = P;
  p.id0 = std::string(id0);
  p.encryptMetadata = encryptMetadata;
  return p;
}

std::string ObjectCipher::ObjectKey(int32_t number, int32_t generation, CryptMethod method) const {
  if (method == CryptMethod::Aes256) return fileKey_;
  Md5 md5;
  md5.Update(fileKey_);
  // The low three bytes of the number and the low two of the generation, least significant first;
  // e.g. object 12 gives 0C 00 00.
  const uint8_t tail[5] = {uint8_t(number), uint8_t(number >> 8), uint8_t(number >> 16),
                           uint8_t(generation), uint8_t(generation >> 8)};
  md5.Update(tail, 5);
  if (method == CryptMethod::Aes) md5.Update("sAlT", 4);
  auto d = md5.Final();
  // A 5-byte (40-bit) file key gives a 10-byte object key; a key of 11 bytes or more gives all 16
  // digest bytes.
  size_t n = std::min<size_t>(fileKey_.size() + 5, 16);
  return std::string(reinterpret_cast<const char*>(d.data()), n);
}

bool ObjectCipher::Decrypt(CryptTarget target, int32_t number, int32_t generation,
                           std::string& bytes) const {
  CryptMethod method = MethodFor(target);
  switch (method) {
    case CryptMethod::Identity:
      return true;
    case CryptMethod::Rc4:
      // RC4 enciphers and deciphers alike, so this case cannot fail.
      Rc4CryptInPlace(ObjectKey(number, generation, method), bytes);
      return true;
    case CryptMethod::Aes:
    case CryptMethod::Aes256:
      if (auto plain = AesCbcDecrypt(ObjectKey(number, generation, method), bytes)) {
        bytes = std::move(*plain);
        return true;
      }
      return false;
  }
  return false;
}

void ObjectCipher::Encrypt(CryptTarget target, int32_t number, int32_t generation,
                           std::string& bytes) const {
  CryptMethod method = MethodFor(target);
  switch (method) {
    case CryptMethod::Identity:
      return;
    case CryptMethod::Rc4:
      Rc4CryptInPlace(ObjectKey(number, generation, method), bytes);
      return;
    case CryptMethod::Aes:
    case CryptMethod::Aes256:
      bytes = AesCbcEncrypt(ObjectKey(number, generation, method), bytes);
      return;
  }
}

}  // namespace veltrane::pdf
