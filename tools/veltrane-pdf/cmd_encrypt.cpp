// veltrane-pdf encrypt IN OUT: RC4 or AES encryption with an owner and a user password and a
// set of rights, the way the post-processing encrypts its output.
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "command_registry.h"
#include "password_input.h"
#include "pdf/core/security_handler.h"
#include "secured_document.h"

namespace {

using veltrane::pdf::EncryptionCipher;
using veltrane::pdf::PermissionBits;

constexpr const char* kUsage =
    "encrypt IN OUT [--owner PW] [--user PW] [--cipher rc4-40|rc4-128|aes-128|aes-256] [--allow RIGHTS]";

void PrintUsage() {
  std::cerr << "usage: veltrane-pdf " << kUsage << "\n"
            << "  --cipher C          rc4-40, rc4-128 (default), aes-128 or aes-256\n"
            << "  --strength 40|128   the same as --cipher rc4-40 or rc4-128\n"
            << "  --allow RIGHTS      comma-separated: print, print-high, copy, change, annotate,\n"
            << "                      forms, accessibility, assemble; rights not named are denied\n"
            << "                      (40-bit keeps only print, copy, change and annotate)\n"
            << "  passwords (empty when not given), first found wins:\n"
            << "    --owner PW / --user PW          visible to other users in the process list\n"
            << "    --owner-file F / --user-file F  first line of the file\n"
            << "    --password-file F               owner on the first line, user on the second\n"
            << "    VELTRANE_OWNER_PASSWORD / VELTRANE_USER_PASSWORD in the environment\n";
}

// Basic bits 1 print, 2 copy, 4 change, 8 annotate; extended 1 forms, 2 accessibility,
// 4 assemble, 8 print in high quality.
bool ParseRights(const std::string& list, PermissionBits& out, std::string& bad) {
  // Splits the list at commas and skips empty items, as in "print,,copy" or a trailing comma. Bits
  // are OR-ed into `out`, so several --allow options add up. Example: "print,copy" gives basic 3
  // and extended 0.
  std::stringstream in(list);
  std::string right;
  while (std::getline(in, right, ',')) {
    if (right == "print") out.basic |= 1;
    else if (right == "copy") out.basic |= 2;
    else if (right == "change") out.basic |= 4;
    else if (right == "annotate") out.basic |= 8;
    else if (right == "forms") out.extended |= 1;
    else if (right == "accessibility") out.extended |= 2;
    else if (right == "assemble") out.extended |= 4;
    // High-quality printing means nothing without printing.
    else if (right == "print-high") out.basic |= 1, out.extended |= 8;
    else if (!right.empty()) {
      // The first unknown name is returned in `bad`; rights parsed before it are already set in
      // `out`.
      bad = right;
      return false;
    }
  }
  return true;
}

int RunEncrypt(const std::vector<std::string>& args) {
  std::vector<std::string> files;
  veltrane::tool::PasswordSource owner{{}, {}, "VELTRANE_OWNER_PASSWORD"};
  veltrane::tool::PasswordSource user{{}, {}, "VELTRANE_USER_PASSWORD"};
  std::string passwordFile;
  PermissionBits rights;
  // RC4 with 128 bits applies when neither --cipher nor --strength is given. Both options write
  // the same variable, so the later one on the command line wins.
  EncryptionCipher cipher = EncryptionCipher::Rc4Bits128;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Every "--" argument must have a following argument, even an unknown option, so "--bogus"
    // given last reports "needs a value" rather than "unknown option".
    bool hasValue = i + 1 < args.size();
    if (a.rfind("--", 0) != 0) {
      files.push_back(a);
    } else if (!hasValue) {
      std::cerr << "veltrane-pdf encrypt: " << a << " needs a value\n";
      return 2;
    } else if (a == "--owner") {
      owner.value = args[++i];
    } else if (a == "--user") {
      user.value = args[++i];
    } else if (a == "--owner-file") {
      owner.file = args[++i];
    } else if (a == "--user-file") {
      user.file = args[++i];
    } else if (a == "--password-file") {
      passwordFile = args[++i];
    } else if (a == "--strength") {
      const std::string& s = args[++i];
      if (s != "40" && s != "128") {
        std::cerr << "veltrane-pdf encrypt: strength must be 40 or 128, not '" << s << "'\n";
        return 2;
      }
      cipher = s == "40" ? EncryptionCipher::Rc4Bits40 : EncryptionCipher::Rc4Bits128;
    } else if (a == "--cipher") {
      const std::string& c = args[++i];
      if (c == "rc4-40") cipher = EncryptionCipher::Rc4Bits40;
      else if (c == "rc4-128") cipher = EncryptionCipher::Rc4Bits128;
      else if (c == "aes-128") cipher = EncryptionCipher::Aes128;
      else if (c == "aes-256") cipher = EncryptionCipher::Aes256;
      else {
        std::cerr << "veltrane-pdf encrypt: cipher must be rc4-40, rc4-128, aes-128 or aes-256, not '" << c << "'\n";
        return 2;
      }
    } else if (a == "--allow") {
      std::string bad;
      if (!ParseRights(args[++i], rights, bad)) {
        std::cerr << "veltrane-pdf encrypt: unknown right '" << bad << "'\n";
        return 2;
      }
    } else {
      std::cerr << "veltrane-pdf encrypt: unknown option " << a << "\n";
      PrintUsage();
      return 2;
    }
  }
  if (files.size() != 2) {
    PrintUsage();
    return 2;
  }
  std::string error;
  // The shared password file fills only the passwords not already set by --owner/--user or their
  // own files: its first line is the owner password and its second the user password. Example:
  // "--user u --password-file f" takes the owner password from f's first line and keeps "u".
  if (!passwordFile.empty()) {
    std::string lines[2];
    if (!veltrane::tool::ReadPasswordLines(passwordFile, 2, lines, error)) {
      std::cerr << "veltrane-pdf encrypt: " << error << "\n";
      return 1;
    }
    if (!owner.value && owner.file.empty()) owner.value = lines[0];
    if (!user.value && user.file.empty()) user.value = lines[1];
  }
  auto ownerPassword = veltrane::tool::ReadPassword(owner, error);
  // The user password is read only if reading the owner password left no error, so the first error
  // is the one reported.
  auto userPassword = error.empty() ? veltrane::tool::ReadPassword(user, error) : std::nullopt;
  if (!error.empty()) {
    std::cerr << "veltrane-pdf encrypt: " << error << "\n";
    return 1;
  }

  const std::string& in = files[0];
  const std::string& out = files[1];
  return veltrane::tool::ChangeSecurity("encrypt", in, out, [&](veltrane::pdf::TPDFStandardSecurity& security) {
    // An input that already has any encryption mode is refused rather than encrypted a second
    // time.
    if (security.EncryptionMode() != 0) return std::string("already encrypted; decrypt it first");
    // Passwords that are absent become empty strings, and the rights default to what
    // PermissionBits holds when no --allow was given.
    if (!security.ApplyEncryption(ownerPassword.value_or(""), userPassword.value_or(""), rights, cipher))
      return std::string("setting up the encryption failed");
    return std::string();
  });
}

}  // namespace

VELTRANE_PDF_COMMAND(encrypt, kUsage, "encrypt with RC4 (40 or 128 bits) or AES (128 or 256 bits), passwords and rights", RunEncrypt);
