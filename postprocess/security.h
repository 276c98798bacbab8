#pragma once
// TPDFSecurity: the security page of the options turned into engine calls. With security on
// it encrypts the output with an open (user) password and/or a permissions (owner) password
// and the chosen rights; with security off it removes an encryption the document still has.
//
//   TPDFSecurity s;
//   s.LoadFromRegistry();          // group kSecurityKey, passwords through DecodeText
//   s.Apply(engine);               // just before the document is saved
//
// Passwords are kept in memory only; in the registry they are stored encoded.

#include <stdexcept>
#include <string>

namespace veltrane::pdf {
class TPDFEngine;
}

namespace veltrane::postprocess {

inline constexpr const char* kSecurityKey = "Software\\tarnwick3d\\Quillet\\Security";

// Members of ChangeRights, as bits of the stored "ChangesAllow" mask. Member 3 is never used.
enum ChangeRight : int {
  kChangeDocument = 1 << 0,
  kChangeComment = 1 << 1,
  kChangeFillForms = 1 << 2,
  kChangeAssemble = 1 << 4,
};

// The "Changes Allowed" list of the options dialog.
enum class ChangesListEntry { None, Assembly, FormFilling, Commenting, Any };
int ChangeRightsForEntry(ChangesListEntry entry);
// The entry shown for a stored mask: the first of Any, Commenting, FormFilling, Assembly whose
// member is present, else None.
ChangesListEntry EntryForChangeRights(int mask);

class SecurityError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TPDFSecurity {
 public:
  bool SecurityOn = false;
  bool OpenPasswordOn = false;
  std::string OpenPassword;
  bool PermissionsOn = false;
  std::string PermissionsPassword;
  int ChangeRights = 0;  // bit mask of ChangeRight
  int PrintAllow = 0;    // 0 none, 1 low resolution, 2 high resolution
  // 1 RC4 40-bit, 2 RC4 128-bit, 3 AES-128, 4 AES-256. Stored as "EncryptionLevel" after the
  // other values, so settings stored without it keep 2.
  int EncryptionLevel = 2;

  bool CopyContent() const { return copyContent_; }
  // Allowing copying also allows extraction for accessibility; forbidding it leaves that as is.
  void SetCopyContent(bool value);
  bool AccessibilityCopy() const { return accessibilityCopy_; }
  void SetAccessibilityCopy(bool value) { accessibilityCopy_ = value; }

  // Encrypts the selected document, or removes its encryption when security is off. Clears the
  // password members whose options are off. Throws SecurityError "Unknow encryption level"
  // for a level other than 1 to 4, and when a password in use could not be read from the
  // registry (the document must not leave unprotected) or the encryption fails. Levels 3 and 4
  // are the AES choices.
  bool Apply(pdf::TPDFEngine& engine);

  // The registry group kSecurityKey of the current user. A missing key keeps the defaults;
  // reading stops at the first missing value.
  bool LoadFromRegistry();
  bool SaveToRegistry() const;

 private:
  bool copyContent_ = false;
  bool accessibilityCopy_ = false;
  bool openPasswordUnreadable_ = false;  // the stored value did not decode
  bool permissionsPasswordUnreadable_ = false;
};

}  // namespace veltrane::postprocess
