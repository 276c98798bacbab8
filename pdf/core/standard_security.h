#pragma once
// The key and password computations of the PDF standard security handler, revisions 2 to 4
// (PDF Reference 1.7, algorithms 3.2 to 3.7); the password checks hand revisions 5 and 6 (AES-256)
// on to standard_security_aes256.h. Pure functions over byte strings; the document side (reading
// /Encrypt, crypting objects) lives in security_handler.h.
//
//   StandardSecurityParams p{.revision = 3, .keyBytes = 16, .O = o, .U = u, .P = -4, .id0 = id};
//   if (auto key = CheckUserPassword(p, "secret")) ...   // *key is the file key

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veltrane::pdf {

// The 32-byte padding string of the standard security handler (28 BF 4E 5E ...).
std::string_view PasswordPadding();
// The password cut to 32 bytes and filled up from the padding string.
std::string PadPassword(std::string_view password);
// A password typed as UTF-8 as a revision uses it. Revisions 2 to 4: PDFDocEncoding when every
// character has a code there, else the bytes as given (as other programs do for such passwords).
// Revisions 5 and 6: UTF-8 after SASLprep, or the bytes as given when SASLprep refuses them.
std::string PasswordBytes(std::string_view password, int revision = 2);

struct StandardSecurityParams {
  int revision = 2;
  int keyBytes = 5;  // n: 5 for 40-bit, 16 for 128-bit, 32 for AES-256
  std::string O;     // owner entry, 32 bytes (48 from revision 5)
  std::string U;     // user entry, 32 bytes (48 from revision 5)
  std::string OE, UE, Perms;  // revisions 5 and 6 only
  int32_t P = 0;
  std::string id0;   // first element of the trailer's /ID
  bool encryptMetadata = true;
};

// Algorithm 3.3: the /O entry for the given passwords (owner falls back to user when empty).
std::string ComputeOwnerEntry(std::string_view owner, std::string_view user, int revision,
                              int keyBytes);
// Algorithm 3.2: the file key from a user password and the other entries.
std::string ComputeFileKey(const StandardSecurityParams& params, std::string_view userPassword);
// Algorithms 3.4 and 3.5: the /U entry for a file key (32 bytes; revision 3 and up end in
// 16 zero bytes).
std::string ComputeUserEntry(std::string_view fileKey, std::string_view id0, int revision);

// Algorithm 3.6 (2.A for revisions 5 and 6): the file key when `password` is the user password.
std::optional<std::string> CheckUserPassword(const StandardSecurityParams& params,
                                             std::string_view password);
// Algorithm 3.7 (2.A for revisions 5 and 6): the file key when `password` is the owner password.
std::optional<std::string> CheckOwnerPassword(const StandardSecurityParams& params,
                                              std::string_view password);
// The user password recovered from /O with an owner password (padded, 32 bytes).
std::string RecoverUserPassword(const StandardSecurityParams& params, std::string_view owner);

// Permission bits of the standard: basic 1 print, 2 copy, 4 change, 8 annotate; extended
// 1 fill forms, 2 extract for accessibility, 4 assemble, 8 print in high quality.
struct PermissionBits {
  int basic = 0;
  int extended = 0;
};

// The /P value for a new encryption. The extended bits count only with 128-bit strength or more;
// `shortForm` keeps only the low 16 bits (the form some sources use, e.g. 61632).
int32_t PermissionValue(PermissionBits permissions, bool strength128, bool shortForm);
// The flags a /P value grants.
PermissionBits PermissionsFromValue(int32_t p);

}  // namespace veltrane::pdf
