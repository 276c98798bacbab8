/*
 * Maps the dialog's changes list to rights bits and back, and applies the security options to the
 * engine's document. With security on, Apply checks that any password in use was decoded, builds
 * the permission value from the rights and print choice, and encrypts. It throws SecurityError on
 * any failure. With security off it removes an existing encryption, trying the permissions
 * password and then the open password.
 */
#include "postprocess/security.h"

#include "pdf/content/engine.h"

namespace veltrane::postprocess {

int ChangeRightsForEntry(ChangesListEntry entry) {
  switch (entry) {
    case ChangesListEntry::None:
      return 0;
    case ChangesListEntry::Assembly:
      return kChangeAssemble;
    case ChangesListEntry::FormFilling:
      return kChangeFillForms;
    case ChangesListEntry::Commenting:
      // Commenting includes form filling; Any sets all four bits, 1 + 2 + 4 + 16 = 23.
      return kChangeComment | kChangeFillForms;
    case ChangesListEntry::Any:
      return kChangeDocument | kChangeComment | kChangeFillForms | kChangeAssemble;
  }
  return 0;
}

// Checks from the widest right down, so a mask of 6 (comment and form filling) shows Commenting,
// and 23 shows Any. A mask with only bit 8 set shows None.
ChangesListEntry EntryForChangeRights(int mask) {
  if (mask & kChangeDocument) return ChangesListEntry::Any;
  if (mask & kChangeComment) return ChangesListEntry::Commenting;
  if (mask & kChangeFillForms) return ChangesListEntry::FormFilling;
  if (mask & kChangeAssemble) return ChangesListEntry::Assembly;
  return ChangesListEntry::None;
}

void TPDFSecurity::SetCopyContent(bool value) {
  copyContent_ = value;
  // Allowing copying also allows accessibility copying; forbidding copying leaves accessibility
  // copying as it is.
  if (value) accessibilityCopy_ = true;
}

bool TPDFSecurity::Apply(pdf::TPDFEngine& engine) {
  if (SecurityOn) {
    // The open password is checked first, so when both are unreadable the message names "open".
    const char* unreadable = OpenPasswordOn && openPasswordUnreadable_ ? "open"
                             : PermissionsOn && permissionsPasswordUnreadable_ ? "permissions"
                                                                              : nullptr;
    if (unreadable)
      throw SecurityError(std::string("The stored ") + unreadable +
                          " password cannot be decoded; enter it again in the security options. "
                          "The document is not written unprotected");
    // Clearing the member means Encrypt receives an empty open password.
    if (!OpenPasswordOn) OpenPassword.clear();
    int permissions;
    if (PermissionsOn) {
      // The engine counts a flag only when its argument is exactly 1.
      auto has = [this](int right) { return (ChangeRights & right) ? 1 : 0; };
      // Any nonzero PrintAllow allows printing; only 2 also sets the last flag, so 1 gives true
      // then false.
      permissions = engine.Permissions(PrintAllow != 0, copyContent_, has(kChangeDocument),
                                       has(kChangeComment), has(kChangeFillForms),
                                       accessibilityCopy_, has(kChangeAssemble), PrintAllow == 2);
    } else {
      PermissionsPassword.clear();
      // Without permissions, all eight flags are passed as 1.
      permissions = engine.Permissions(1, 1, 1, 1, 1, 1, 1, 1);
    }
    // Checked after Permissions has already been called. Level 3 gives strength 2.
    if (EncryptionLevel < 1 || EncryptionLevel > 4) throw SecurityError("Unknow encryption level");
    // The engine's strengths 0 to 3 in the same order.
    int strength = EncryptionLevel - 1;
    if (engine.Encrypt(PermissionsPassword, OpenPassword, strength, permissions) != 1)
      throw SecurityError("The document cannot be encrypted; it is not written unprotected");
    return true;
  }
  // An unencrypted document needs nothing. Otherwise the result is false only when both passwords
  // fail to unencrypt.
  if (engine.Encrypted() == 0) return true;
  engine.SetPassword(PermissionsPassword);
  if (engine.Unencrypt() == 1) return true;
  engine.SetPassword(OpenPassword);
  return engine.Unencrypt() == 1;
}

}  // namespace veltrane::postprocess
