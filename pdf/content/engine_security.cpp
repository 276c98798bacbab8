// TPDFEngine encryption methods: thin calls into the document's standard security handler.
#include <optional>

#include "pdf/content/engine.h"
#include "pdf/core/security_handler.h"
#include "platform/registry.h"

namespace veltrane::pdf {
namespace {

constexpr int kErrorBadStrength = 101;
constexpr int kErrorBadCheckByte = 102;
constexpr int kErrorAlreadyEncrypted = 103;
constexpr int kErrorSetupFailed = 104;

// Check byte of a permission value: bits 16-23 repeat bits 0-7 XOR this constant, so that a
// value not made by Permissions is refused.
constexpr int kPermissionCheck = 0xA5;

// The fingerprint cipher key is a setting (value "FingerprintKey" of the security group);
// this is its default.
constexpr const char* kFingerprintKeyDefault = "Vq7Fp2kXe";

// Returns the fingerprint cipher key from the security group of the current user's settings, or
// kFingerprintKeyDefault when that group cannot be opened or the value is missing or empty.
std::string FingerprintKey() {
  platform::Registry registry(platform::Hive::CurrentUser);
  if (registry.OpenKeyReadOnly("Software\\tarnwick3d\\Quillet\\Security")) {
    if (auto key = registry.ReadString("FingerprintKey"); key && !key->empty()) return *key;
  }
  return kFingerprintKeyDefault;
}

}  // namespace

// 0 means unencrypted: Encrypt and EncryptWithFingerprint refuse any other value as already
// encrypted.
int TPDFEngine::Encrypted() { return Doc().EncryptionMode(); }

int TPDFEngine::EncryptionStrength() { return TPDFStandardSecurity::Install(Doc()).KeyBits(); }

int TPDFEngine::SetPassword(const std::string& password) {
  return TPDFStandardSecurity::Install(Doc()).SetPassword(password);
}

int TPDFEngine::Unencrypt() {
  auto& security = TPDFStandardSecurity::Install(Doc());
  // Nothing else changes when the handler refuses, and 0 is returned.
  if (!security.RemoveEncryption()) return 0;
  // The page tree is rebuilt after decryption, so the selected page is remembered by number and
  // selected again afterwards.
  int page = SelectedPage();
  Doc().RebuildPageTree();
  SelectPage(page);
  return 1;
}

// Each argument counts as granted only when it is exactly 1; any other value leaves its bit clear.
int TPDFEngine::Permissions(int print, int copy, int change, int annotate, int fillForms,
                            int copyAccess, int assemble, int printHighQuality) {
  const int flags[8] = {print, copy, change, annotate, fillForms, copyAccess, assemble, printHighQuality};
  int value = 0;
  for (int i = 0; i < 8; ++i) {
    if (flags[i] == 1) value |= 1 << i;
  }
  // Example: print=1, copy=1, the rest 0 gives value 3; 3 ^ 0xA5 = 0xA6, so the result is
  // 0xA60003. Encrypt recomputes this check byte to refuse hand-made values.
  return value | ((value ^ kPermissionCheck) << 16);
}

int TPDFEngine::Encrypt(const std::string& ownerPassword, const std::string& userPassword,
                        int strength, int permissions) {
  lastError_ = 0;
  auto& security = TPDFStandardSecurity::Install(Doc());
  if (security.EncryptionMode() != 0) {
    lastError_ = kErrorAlreadyEncrypted;
    return 0;
  }
  static constexpr EncryptionCipher kCiphers[] = {EncryptionCipher::Rc4Bits40, EncryptionCipher::Rc4Bits128,
                                                  EncryptionCipher::Aes128, EncryptionCipher::Aes256};
  // Strength indexes kCiphers: 0 RC4 40-bit, 1 RC4 128-bit, 2 AES-128, 3 AES-256.
  if (strength < 0 || strength > 3) {
    lastError_ = kErrorBadStrength;
    return 0;
  }
  const int flags = permissions & 0xFF;
  // Checked before anything is applied, so a refused value leaves the document unchanged.
  if (((permissions >> 16) & 0xFF) != (flags ^ kPermissionCheck)) {
    lastError_ = kErrorBadCheckByte;
    return 0;
  }
  // The low four flag bits (print, copy, change, annotate) and the high four (fillForms,
  // copyAccess, assemble, printHighQuality) are handed over as two separate groups.
  PermissionBits granted{flags & 0x0F, flags >> 4};
  if (!security.ApplyEncryption(ownerPassword, userPassword, granted, kCiphers[strength])) {
    lastError_ = kErrorSetupFailed;
    return 0;
  }
  return 1;
}

std::string TPDFEngine::GetEncryptionFingerprint() {
  return TPDFStandardSecurity::Install(Doc()).Fingerprint(FingerprintKey());
}

int TPDFEngine::EncryptWithFingerprint(const std::string& fingerprint) {
  lastError_ = 0;
  auto& security = TPDFStandardSecurity::Install(Doc());
  if (security.EncryptionMode() != 0) {
    lastError_ = kErrorAlreadyEncrypted;
    return 0;
  }
  // The same settings key as GetEncryptionFingerprint, so only a fingerprint taken under the same
  // key can be applied.
  if (!security.ApplyFingerprint(fingerprint, FingerprintKey())) {
    lastError_ = kErrorSetupFailed;
    return 0;
  }
  return 1;
}

}  // namespace veltrane::pdf
