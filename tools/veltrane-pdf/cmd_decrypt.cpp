// veltrane-pdf decrypt IN OUT: removes a standard-handler encryption (RC4 or AES-128) with the
// user or the owner password.
#include <iostream>
#include <string>
#include <vector>

#include "command_registry.h"
#include "password_input.h"
#include "pdf/core/security_handler.h"
#include "secured_document.h"

namespace {

constexpr const char* kUsage = "decrypt IN OUT [--password PW | --password-file F]";

void PrintUsage() {
  std::cerr << "usage: veltrane-pdf " << kUsage << "\n"
            << "  the user or the owner password, first found wins: --password PW (visible to\n"
            << "  other users in the process list), --password-file F (its first line), the\n"
            << "  environment variable VELTRANE_PASSWORD; none given: the empty password\n";
}

int RunDecrypt(const std::vector<std::string>& args) {
  std::vector<std::string> files;
  // Only the environment variable's name is set here; the value and the file come from the options
  // below, and ReadPassword picks among the three sources.
  veltrane::tool::PasswordSource source{{}, {}, "VELTRANE_PASSWORD"};
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An argument not starting with "--" counts as a file, so a lone "-" or "-x" is taken as a
    // file name.
    if (a.rfind("--", 0) != 0) {
      files.push_back(a);
    } else if (i + 1 >= args.size()) {
      std::cerr << "veltrane-pdf decrypt: " << a << " needs a value\n";
      return 2;
    } else if (a == "--password") {
      // A repeated option overwrites the earlier value.
      source.value = args[++i];
    } else if (a == "--password-file") {
      source.file = args[++i];
    } else {
      std::cerr << "veltrane-pdf decrypt: unknown option " << a << "\n";
      PrintUsage();
      return 2;
    }
  }
  if (files.size() != 2) {
    PrintUsage();
    return 2;
  }
  std::string error;
  auto password = veltrane::tool::ReadPassword(source, error);
  // Failure shows as a non-empty error, not as an empty optional; an absent password becomes the
  // empty password below.
  if (!error.empty()) {
    std::cerr << "veltrane-pdf decrypt: " << error << "\n";
    return 1;
  }

  const std::string& in = files[0];
  const std::string& out = files[1];
  return veltrane::tool::ChangeSecurity("decrypt", in, out, [&](veltrane::pdf::TPDFStandardSecurity& security) {
    // SetPassword's result chooses the outcome: 3 means not encrypted, so the copy stays plain; 4
    // means unsupported; 0 means a wrong password. Any other value is taken as accepted and the
    // encryption is removed. An empty returned string means success, and any text is the failure
    // reason.
    switch (security.SetPassword(password.value_or(""))) {
      case 3:  // not encrypted: the copy is the plain file
        return std::string();
      case 4:
        return std::string("encrypted in a way this program does not support");
      case 0:
        return std::string("wrong password");
      default:
        return std::string(security.RemoveEncryption() ? "" : "removing the encryption failed");
    }
  });
}

}  // namespace

VELTRANE_PDF_COMMAND(decrypt, kUsage, "remove an encryption with the user or owner password", RunDecrypt);
