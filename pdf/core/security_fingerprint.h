#pragma once
// The encryption fingerprint: the entries of a standard-handler encryption and its file key,
// packed into one text so that another document can be encrypted the same way.
//
//   std::string text = EncodeFingerprint(fields, cipherKey);   // upper-case hexadecimal
//   auto back = DecodeFingerprint(text, cipherKey);            // nullopt when not a fingerprint
//
// The text holds the file key, so whoever has it can read the documents it describes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veltrane::pdf {

struct FingerprintFields {
  std::string O, U;
  int32_t keyBits = 0;
  int32_t P = 0;
  int32_t version = 0;
  int32_t revision = 0;
  std::string idText;  // the trailer's /ID as PDF text
  std::string key;     // the file key
  // From /V 4 on: the crypt filter's method (a CryptMethod value), and for /V 5 the entries
  // that hold the file key and the permissions. Encoded after the fields above only then.
  int32_t cryptMethod = 0;
  std::string OE, UE, Perms;
};

std::string EncodeFingerprint(const FingerprintFields& fields, std::string_view cipherKey);
// Characters other than hexadecimal digits are ignored.
std::optional<FingerprintFields> DecodeFingerprint(std::string_view text, std::string_view cipherKey);

}  // namespace veltrane::pdf
