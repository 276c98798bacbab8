#pragma once
// Crypting the strings and stream data below one indirect object with its object key.
// Names, numbers, booleans, nulls and references are never touched.

#include <cstdint>
#include <string>

#include "pdf/core/security_crypt.h"

namespace veltrane::pdf {

class TPDFObject;

struct ObjectCryptScope {
  int32_t number = 0;
  int32_t generation = 0;
  // /EncryptMetadata false: metadata streams are stored in the clear.
  bool encryptMetadata = true;
};

// Deciphers the tree in place (stream /Length follows the data). Returns false when some
// AES data could not be deciphered; those are left as they were and the rest is done.
bool DecryptObjectTree(const ObjectCipher& cipher, const ObjectCryptScope& scope, TPDFObject* root);

// Appends the PDF text of the object as it must be stored, enciphered, and leaves the object
// itself unchanged (also a string shared by two containers is enciphered once).
void AppendEncryptedPDF(const ObjectCipher& cipher, const ObjectCryptScope& scope,
                        TPDFObject* root, std::string& out);

}  // namespace veltrane::pdf
