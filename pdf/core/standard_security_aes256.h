#pragma once
// The key and password computations of the standard security handler for AES-256: revision 6
// (ISO 32000-2, algorithms 2.A, 2.B, 8, 9 and 10) and its deprecated forerunner revision 5,
// read only. Passwords are the bytes after SASLprep (see saslprep.h), at most 127 of them.
//
//   Aes256Entries e = MakeAes256Entries(ownerBytes, userBytes, fileKey, p, true);
//   ... params.O = e.O; params.U = e.U; params.OE = e.OE; params.UE = e.UE; ...
//   if (auto key = CheckAes256UserPassword(params, "secret")) ...   // *key is the 32-byte file key

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pdf/core/standard_security.h"

namespace veltrane::pdf {

// Algorithm 2.B (revision 6) or plain SHA-256 (revision 5) of password + salt + user entry:
// 32 bytes. `userEntry` is the 48-byte /U for the owner computations, empty for the user ones.
std::string Aes256PasswordHash(std::string_view password, std::string_view salt,
                               std::string_view userEntry, int revision);

struct Aes256Entries {
  std::string O, U;    // 48 bytes each: hash, validation salt, key salt
  std::string OE, UE;  // the file key enciphered with the owner and the user key, 32 bytes each
  std::string Perms;   // /P, /EncryptMetadata and "adb" enciphered with the file key, 16 bytes
};

// Algorithms 8, 9 and 10 for a new revision 6 encryption; salts are fresh random bytes. The
// owner password falls back to the user password when empty.
Aes256Entries MakeAes256Entries(std::string_view owner, std::string_view user, std::string_view fileKey,
                                int32_t P, bool encryptMetadata);

// Algorithm 2.A: the file key when `password` is the user (owner) password.
std::optional<std::string> CheckAes256UserPassword(const StandardSecurityParams& params,
                                                   std::string_view password);
std::optional<std::string> CheckAes256OwnerPassword(const StandardSecurityParams& params,
                                                    std::string_view password);

}  // namespace veltrane::pdf
