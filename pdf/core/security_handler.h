#pragma once
// TPDFStandardSecurity: the standard security handler of one TPDFDocument. It reads /Encrypt,
// checks passwords, deciphers objects as they are parsed once a password has been accepted,
// removes an encryption, and encrypts a document with RC4 (40-bit revision 2 or 128-bit
// revision 3), AES-128 (revision 4) or AES-256 (revision 6) so that saving writes every object
// enciphered with its object key.
//
//   auto& security = TPDFStandardSecurity::Install(doc);   // once per document
//   if (security.EncryptionMode() == 1 && security.SetPassword("owner pw") != 0)
//     security.RemoveEncryption();                          // the document is plain now
//   security.ApplyEncryption("owner", "user", {15, 15}, EncryptionCipher::Aes256);
//   doc.SaveToFile("out.pdf");
//
// AES-256 revision 5 (a deprecated draft) is read, never written. Other handlers are mode 2:
// left as they are.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pdf/core/document.h"
#include "pdf/core/security_crypt.h"
#include "pdf/core/security_fingerprint.h"
#include "pdf/core/security_object_crypt.h"
#include "pdf/core/standard_security.h"

namespace veltrane::pdf {

class TPDFStandardSecurity final : public TPDFSecurityHandler {
 public:
  explicit TPDFStandardSecurity(TPDFDocument& document) : doc_(document) {}
  // The handler installed in the document, installing one when it has none of this kind.
  static TPDFStandardSecurity& Install(TPDFDocument& document);

  // 0 not encrypted, 1 supported, 2 encrypted in a way we do not handle.
  int EncryptionMode() override;
  // Key length in bits, 0 when not encrypted.
  int KeyBits();
  // Forget what was read from /Encrypt; it is read again when next needed.
  void Invalidate() { parsed_ = false; }

  bool CheckUserPassword(std::string_view password);
  bool CheckOwnerPassword(std::string_view password);
  // User check, else owner check; on success the password is remembered (document Password
  // "!" + password) and the objects parsed so far are deciphered.
  bool AcceptPassword(std::string_view password);
  // 3 not encrypted, 4 unsupported, 0 wrong, 1 user password, 2 owner password, 5 both.
  int SetPassword(std::string_view password);
  bool PasswordAccepted() const { return !doc_.Password.empty(); }

  // The rights granted by the source /P (after a password check).
  PermissionBits SourcePermissions() const { return PermissionsFromValue(entries_.P); }

  // Mode 1 with an accepted password: every object is parsed and deciphered, /Encrypt goes.
  bool RemoveEncryption();
  // Mode 0 only. New /Encrypt with fresh O and U; every object is enciphered when saved.
  bool ApplyEncryption(std::string_view owner, std::string_view user, PermissionBits permissions,
                       EncryptionCipher cipher);

  // Empty unless the document is in mode 1 with a key (a password accepted, or encrypted here).
  std::string Fingerprint(std::string_view cipherKey);
  // Mode 0 only; false when the text is not a fingerprint of ours.
  bool ApplyFingerprint(std::string_view text, std::string_view cipherKey);

  // The value the next encryption writes as /P.
  int32_t NewPermissionValue(PermissionBits permissions, bool strength128) const {
    return PermissionValue(permissions, strength128, shortP_);
  }

  // ---- hooks called by the document ----
  void AfterLoad() override;
  void AfterObjectLoaded(TPDFIndObj& object) override;
  void PrepareObjectStream(TPDFIndObj& objectStream) override;
  bool WriteObjectBody(TPDFIndObj& object, std::string& out) override;
  bool PlainInMemory(const TPDFIndObj& object) override;
  bool PrepareInfoRead() override;
  void Reset() override;

 private:
  void Parse();
  bool ReadEntries(TPDFDictionary* encrypt);
  std::string FirstId();
  bool RunCheck(std::optional<std::string> key);
  ObjectCryptScope ScopeOf(const TPDFIndObj& object) const;
  // Objects the standard keeps in the clear: /Encrypt itself and cross-reference streams.
  bool StaysClear(const TPDFIndObj& object) const;
  void DecryptInMemory(TPDFIndObj& object);
  void WriteEncryptDictionary(const EncryptionEntries& entries);

  TPDFDocument& doc_;
  bool parsed_ = false;
  TPDFObject* parsedValue_ = nullptr;  // the /Encrypt entry the state was read from
  int mode_ = 0;
  EncryptionEntries entries_;
  int32_t encryptNumber_ = -1;  // object number of the /Encrypt dictionary, -1 when direct
  std::string computedKey_;
  ObjectCipher cipher_;         // active key with the methods for strings and streams
  bool keyActive_ = false;
  // Set by every password check: the source kept /P in 16 bits (e.g. 61632). Survives
  // Reset and RemoveEncryption so that a new encryption of the document keeps that form.
  bool shortP_ = false;
  PermissionBits permissions_;
};

}  // namespace veltrane::pdf
