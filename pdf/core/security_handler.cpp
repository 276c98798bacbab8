/*
 * Implements the standard PDF password security handler for one document. Parse reads the
 * trailer's /Encrypt into entries_ and a mode (0 none, 1 handled, 2 other), and that result is
 * reused until the /Encrypt entry changes or Invalidate is called. A successful password check
 * stores the file key, and AcceptPassword turns it into cipher_ and deciphers the objects already
 * parsed. After that, the document hooks decipher objects as they load and encipher plain ones
 * while saving. RemoveEncryption, ApplyEncryption and ApplyFingerprint rewrite /Encrypt and then
 * force a re-parse, so the mode and entries follow the new trailer.
 */
#include "pdf/core/security_handler.h"

#include <chrono>
#include <memory>
#include <vector>

#include "pdf/core/aes.h"
#include "pdf/core/md5.h"
#include "pdf/core/standard_security_aes256.h"
#include "pdf/core/security_object_crypt.h"

namespace veltrane::pdf {
namespace {

// A missing key gives 0, and the value is narrowed to int.
int IntegerOf(TPDFDictionary* dict, std::string_view key) {
  return int(dict->GetInteger(key, 0));
}

// Gives an empty string when the key is absent or its value is not a string.
std::string StringOf(TPDFDictionary* dict, std::string_view key) {
  TPDFObject* value = dict->GetValue(key, true);
  TPDFString* s = value ? value->AsString() : nullptr;
  return s ? s->Value : std::string();
}

// Gives an empty name when the key is absent or not a name; ReadCryptFilter takes an empty name as
// Identity.
std::string NameOf(TPDFDictionary* dict, std::string_view key) {
  TPDFObject* value = dict->GetValue(key, true);
  TPDFName* n = value ? value->AsName() : nullptr;
  return n ? n->Value : std::string();
}

// /StrF or /StmF of a /V 4 dictionary: the method of the crypt filter it names.
bool ReadCryptFilter(TPDFDictionary* encrypt, std::string_view key, CryptMethod& method, int& bits) {
  // An absent name and /Identity both mean no ciphering, and both count as understood.
  std::string name = NameOf(encrypt, key);
  if (name.empty() || name == "Identity") {
    method = CryptMethod::Identity;
    return true;
  }
  TPDFDictionary* filters = encrypt->GetDictionary("CF");
  TPDFDictionary* filter = filters ? filters->GetDictionary(name) : nullptr;
  // A name that has no entry under /CF makes the whole dictionary not understood.
  if (filter == nullptr) return false;
  std::string cfm = NameOf(filter, "CFM");
  if (cfm == "V2") {
    method = CryptMethod::Rc4;
    // Lengths are in bytes; some writers give bits.
    int length = IntegerOf(filter, "Length");
    // For example, /Length 16 gives 128 bits and /Length 128 stays 128. A zero or missing length
    // leaves bits as it was.
    if (length > 0) bits = length <= 16 ? length * 8 : length;
    return true;
  }
  if (cfm == "AESV2") {
    method = CryptMethod::Aes;
    // AESV2 fixes 128 bits whatever the filter's /Length says.
    bits = 128;
    return true;
  }
  if (cfm == "AESV3") {
    method = CryptMethod::Aes256;
    bits = 256;
    return true;
  }
  if (cfm == "None") {
    method = CryptMethod::Identity;
    return true;
  }
  // On false, method keeps its earlier value.
  return false;  // unknown methods
}

}  // namespace

// Returns a new handler that is not installed in any document.
std::unique_ptr<TPDFSecurityHandler> MakeStandardSecurity(TPDFDocument& document) {
  return std::make_unique<TPDFStandardSecurity>(document);
}

TPDFStandardSecurity& TPDFStandardSecurity::Install(TPDFDocument& document) {
  // Repeated calls return the same handler. A handler of another kind is replaced.
  if (auto* existing = dynamic_cast<TPDFStandardSecurity*>(document.SecurityHandler())) return *existing;
  auto handler = std::make_unique<TPDFStandardSecurity>(document);
  auto& ref = *handler;
  // ref stays valid after the move because the document now owns the object.
  document.SetSecurityHandler(std::move(handler));
  return ref;
}

// The entries are stored in entries_ even when they are not mode 1, so later calls see what the
// dictionary held.
bool TPDFStandardSecurity::ReadEntries(TPDFDictionary* encrypt) {
  EncryptionEntries e;
  e.filter = NameOf(encrypt, "Filter");
  e.version = IntegerOf(encrypt, "V");
  e.revision = IntegerOf(encrypt, "R");
  e.lengthBits = IntegerOf(encrypt, "Length");
  // /P may be written unsigned. Wrapping through uint32_t maps, for example, 4294967292 to -4.
  e.P = int32_t(uint32_t(encrypt->GetInteger("P", 0)));
  e.O = StringOf(encrypt, "O");
  e.U = StringOf(encrypt, "U");
  e.OE = StringOf(encrypt, "OE");
  e.UE = StringOf(encrypt, "UE");
  e.Perms = StringOf(encrypt, "Perms");
  // Only a boolean value is taken; anything else keeps the default in EncryptionEntries.
  if (TPDFObject* em = encrypt->GetValue("EncryptMetadata", true); em && em->AsBoolean()) {
    e.encryptMetadata = em->AsBoolean()->Value;
  }
  // Crypt filters are read only for /V 4 and 5, and both /StrF and /StmF must be understood. The
  // && skips /StmF when /StrF fails. Both calls write filterBits, so /StmF's length wins when both
  // give one.
  if (e.version == 4 || e.version == 5) {
    e.filtersUnderstood = ReadCryptFilter(encrypt, "StrF", e.stringMethod, e.filterBits) &&
                          ReadCryptFilter(encrypt, "StmF", e.streamMethod, e.filterBits);
  }
  entries_ = e;
  return e.Mode() == 1;
}

// The mode and object number are reset first, so a trailer without /Encrypt ends as mode 0.
void TPDFStandardSecurity::Parse() {
  parsed_ = true;
  mode_ = 0;
  encryptNumber_ = -1;
  TPDFDictionary* trailer = doc_.Trailer();
  TPDFObject* value = trailer ? trailer->GetValue("Encrypt", false) : nullptr;
  // The raw entry is kept (the reference itself when indirect), because EncryptionMode and
  // StaysClear compare against it.
  parsedValue_ = value;
  if (value == nullptr) return;
  if (TPDFIndRef* ref = value->AsIndRef()) {
    // The number lets StaysClear and RemoveEncryption find the dictionary's object.
    encryptNumber_ = ref->RefNumber;
    value = ref->Resolve();
  }
  TPDFDictionary* encrypt = value ? value->AsDictionary() : nullptr;
  // An /Encrypt that is not a dictionary, or whose entries are not handled, is mode 2.
  mode_ = (encrypt && ReadEntries(encrypt)) ? 1 : 2;
}

int TPDFStandardSecurity::EncryptionMode() {
  // Re-read whenever the trailer's /Encrypt entry is another one than last time.
  TPDFObject* current = doc_.Trailer() ? doc_.Trailer()->GetValue("Encrypt", false) : nullptr;
  // The comparison is by pointer, so another object placed under /Encrypt forces a re-parse even
  // when its content is equal.
  if (!parsed_ || current != parsedValue_) Parse();
  return mode_;
}

int TPDFStandardSecurity::KeyBits() {
  // Parse does not clear entries_ in mode 0, so without this test old entries could still report a
  // length.
  return EncryptionMode() == 0 ? 0 : entries_.KeyBits();
}

// Gives the first element of the trailer's /ID, or empty when /ID is missing, empty or not a
// string. It feeds the key derivation.
std::string TPDFStandardSecurity::FirstId() {
  TPDFArray* id = doc_.Trailer() ? doc_.Trailer()->GetArray("ID") : nullptr;
  TPDFObject* first = id && id->Count() > 0 ? id->GetResolved(0) : nullptr;
  TPDFString* s = first ? first->AsString() : nullptr;
  return s ? s->Value : std::string();
}

bool TPDFStandardSecurity::RunCheck(std::optional<std::string> key) {
  // Both values are refreshed by every check, failed ones included. For example, P 61632 is short,
  // while -4 (4294967292 unsigned) is not.
  shortP_ = uint32_t(entries_.P) < 65536;
  permissions_ = PermissionsFromValue(entries_.P);
  // A failed check keeps the previous computedKey_.
  if (!key) return false;
  computedKey_ = std::move(*key);
  return true;
}

bool TPDFStandardSecurity::CheckUserPassword(std::string_view password) {
  // Outside mode 1, only an unencrypted document with an empty password passes; mode 2 always
  // fails.
  if (EncryptionMode() != 1) return EncryptionMode() == 0 && password.empty();
  const StandardSecurityParams params = entries_.Params(FirstId());
  // The standard form first, then the bytes as typed (what some programs wrote).
  const std::string standard = PasswordBytes(password, entries_.revision);
  if (RunCheck(pdf::CheckUserPassword(params, standard))) return true;
  // The second try runs only when the converted bytes differ from the typed ones, so the same
  // bytes are not checked twice.
  return standard != password && RunCheck(pdf::CheckUserPassword(params, password));
}

bool TPDFStandardSecurity::CheckOwnerPassword(std::string_view password) {
  // Same two-step check as the user password, against /O.
  if (EncryptionMode() != 1) return EncryptionMode() == 0 && password.empty();
  const StandardSecurityParams params = entries_.Params(FirstId());
  const std::string standard = PasswordBytes(password, entries_.revision);
  if (RunCheck(pdf::CheckOwnerPassword(params, standard))) return true;
  return standard != password && RunCheck(pdf::CheckOwnerPassword(params, password));
}

bool TPDFStandardSecurity::AcceptPassword(std::string_view password) {
  // The user check runs first; when it passes, the owner check is skipped and computedKey_ comes
  // from the user check.
  if (!CheckUserPassword(password) && !CheckOwnerPassword(password)) {
    // Clearing the password makes PasswordAccepted false after a wrong password.
    doc_.Password.clear();
    return false;
  }
  // The "!" keeps an empty password non-empty, so PasswordAccepted holds for an empty user
  // password; readers strip it with substr(1).
  doc_.Password = "!" + std::string(password);
  // In mode 0 an empty password is stored, but no cipher is built.
  if (EncryptionMode() == 1) {
    cipher_ = ObjectCipher(computedKey_, entries_.stringMethod, entries_.streamMethod);
    keyActive_ = true;
    // Objects parsed before the password was known are still in stored form; those taken
    // from object streams could not be read at all and are read again.
    std::vector<TPDFIndObj*> unreadable;
    for (const auto& object : doc_.Objects()) {
      // Unloaded objects are handled later by AfterObjectLoaded. Objects already marked Decrypted
      // are skipped, so nothing is deciphered twice.
      if (!object->Loaded || object->Decrypted) continue;
      if (object->Compressed) {
        unreadable.push_back(object.get());
      } else {
        DecryptInMemory(*object);
      }
    }
    if (!unreadable.empty()) {
      // The object streams are forgotten so the reload reads them again while the key is active.
      doc_.ForgetObjectStreams();
      for (TPDFIndObj* object : unreadable) doc_.LoadObject(*object);
      doc_.RebuildPageTree();
    }
  }
  return true;
}

int TPDFStandardSecurity::SetPassword(std::string_view password) {
  int mode = EncryptionMode();
  // Not encrypted and unsupported are reported before any check runs.
  if (mode == 0) return 3;
  if (mode == 2) return 4;
  // Both checks run so that a password valid for both can be reported as 5.
  bool user = CheckUserPassword(password);
  bool owner = CheckOwnerPassword(password);
  if (!user && !owner) {
    doc_.Password.clear();
    return 0;
  }
  AcceptPassword(password);
  // For example, user only gives 1, owner only gives 2, and one password for both gives 5.
  return user && owner ? 5 : owner ? 2 : 1;
}

ObjectCryptScope TPDFStandardSecurity::ScopeOf(const TPDFIndObj& object) const {
  // The number and generation select the per-object key; the flag decides whether metadata streams
  // are ciphered.
  return ObjectCryptScope{object.Number, object.Generation, entries_.encryptMetadata};
}

bool TPDFStandardSecurity::StaysClear(const TPDFIndObj& object) const {
  // The number the trailer's reference holds now: a compact save renumbers objects and that
  // reference with them while it writes, and another object may take the old number.
  TPDFIndRef* ref = parsedValue_ != nullptr ? parsedValue_->AsIndRef() : nullptr;
  // When /Encrypt is direct there is no reference, and the stored number is used instead.
  if (ref != nullptr ? object.Number == ref->RefNumber : object.Number == encryptNumber_) return true;
  TPDFStream* stream = object.Object ? object.Object->AsStream() : nullptr;
  // Cross-reference streams stay clear whatever their number.
  return stream && stream->Dict()->TypeName() == "XRef";
}

void TPDFStandardSecurity::DecryptInMemory(TPDFIndObj& object) {
  // Objects taken out of an object stream were deciphered with their stream.
  if (!object.Compressed && !StaysClear(object) && object.Object) {
    if (!DecryptObjectTree(cipher_, ScopeOf(object), object.Object)) {
      // A failure only warns; the object is still marked below, so it is not tried again.
      doc_.Warn("object " + std::to_string(object.Number) + " could not be deciphered");
    }
  }
  // Compressed and clear objects are marked as well, so they count as done.
  object.Decrypted = true;
}

void TPDFStandardSecurity::AfterLoad() {
  // Tries the empty password after loading, so files with an empty user password open without
  // asking. A wrong result clears the stored password.
  if (EncryptionMode() == 1) AcceptPassword("");
}

void TPDFStandardSecurity::AfterObjectLoaded(TPDFIndObj& object) {
  // Before any password is accepted, objects stay in stored form until AcceptPassword handles
  // them.
  if (!keyActive_ || object.Decrypted || EncryptionMode() != 1) return;
  DecryptInMemory(object);
}

void TPDFStandardSecurity::PrepareObjectStream(TPDFIndObj& objectStream) {
  // The container is deciphered before its objects are taken out, which is why DecryptInMemory
  // skips compressed objects.
  if (keyActive_ && objectStream.Loaded && !objectStream.Decrypted && EncryptionMode() == 1) {
    DecryptInMemory(objectStream);
  }
}

bool TPDFStandardSecurity::WriteObjectBody(TPDFIndObj& object, std::string& out) {
  // A false result means this handler does not write the body.
  if (!keyActive_ || EncryptionMode() != 1 || object.Object == nullptr || StaysClear(object)) {
    return false;
  }
  // Objects made in memory have no stored form: they are plain.
  bool plain = object.Decrypted || (object.RawLength == 0 && !object.Compressed);
  // Objects still in their stored, enciphered form are not enciphered again.
  if (!plain) return false;
  AppendEncryptedPDF(cipher_, ScopeOf(object), object.Object, out);
  return true;
}

bool TPDFStandardSecurity::PlainInMemory(const TPDFIndObj& object) {
  // Uses the same test as WriteObjectBody.
  return keyActive_ && EncryptionMode() == 1 && object.Object != nullptr && !StaysClear(object) &&
         (object.Decrypted || (object.RawLength == 0 && !object.Compressed));
}

bool TPDFStandardSecurity::PrepareInfoRead() {
  if (EncryptionMode() != 1 || !PasswordAccepted()) return false;
  // Restore the key of the accepted password, as a check that it still opens the file.
  std::string_view password = std::string_view(doc_.Password).substr(1);
  return CheckUserPassword(password) || CheckOwnerPassword(password);
}

// Returns to the state of a new handler, except shortP_.
void TPDFStandardSecurity::Reset() {
  parsed_ = false;
  parsedValue_ = nullptr;
  mode_ = 0;
  entries_ = EncryptionEntries();
  encryptNumber_ = -1;
  computedKey_.clear();
  cipher_ = ObjectCipher();
  keyActive_ = false;
  permissions_ = PermissionBits();
}

bool TPDFStandardSecurity::RemoveEncryption() {
  if (EncryptionMode() != 1 || !PasswordAccepted()) return false;
  std::string password = doc_.Password.substr(1);
  // Rechecking sets computedKey_ from the accepted password before the cipher is built.
  if (!CheckUserPassword(password) && !CheckOwnerPassword(password)) return false;
  cipher_ = ObjectCipher(computedKey_, entries_.stringMethod, entries_.streamMethod);
  keyActive_ = true;
  // Parsing deciphers each object (AfterObjectLoaded); what was parsed before is done here.
  doc_.LoadAllObjects();
  for (const auto& object : doc_.Objects()) {
    if (object->Loaded && !object->Decrypted) DecryptInMemory(*object);
  }
  // Removing the entry makes the re-parse below find mode 0.
  doc_.Trailer()->Unlink("Encrypt");
  if (encryptNumber_ >= 0) {
    for (const auto& object : doc_.Objects()) {
      if (object->Number == encryptNumber_ && object->Object) {
        // Nothing refers to it any more; keep its number free of the old entries.
        object->Object = doc_.Pool().NewNull();
      }
    }
  }
  // The key is dropped before re-parsing, so later hooks leave objects as they are.
  keyActive_ = false;
  Invalidate();
  // Succeeds only when the re-parse finds no /Encrypt.
  return EncryptionMode() == 0;
}

void TPDFStandardSecurity::WriteEncryptDictionary(const EncryptionEntries& e) {
  TPDFStructure& pool = doc_.Pool();
  TPDFDictionary* encrypt = pool.NewDictionary();
  encrypt->SetValue("Filter", pool.NewName("Standard"));
  encrypt->SetValue("V", pool.NewNumeric(e.version));
  encrypt->SetValue("R", pool.NewNumeric(e.revision));
  // /V 1 (40-bit) writes no /Length.
  if (e.version >= 2) encrypt->SetValue("Length", pool.NewNumeric(e.KeyBits()));
  if (e.version >= 4) {
    // One crypt filter for strings and streams alike.
    const bool rc4 = e.streamMethod == CryptMethod::Rc4;
    TPDFDictionary* filter = pool.NewDictionary();
    filter->SetValue("AuthEvent", pool.NewName("DocOpen"));
    // For example, RC4 gives V2, /V 5 gives AESV3, and other AES gives AESV2.
    filter->SetValue("CFM", pool.NewName(rc4 ? "V2" : e.version == 5 ? "AESV3" : "AESV2"));
    // The filter's length is in bytes: 128 bits gives 16.
    filter->SetValue("Length", pool.NewNumeric(e.KeyBits() / 8));
    TPDFDictionary* filters = pool.NewDictionary();
    filters->SetValue("StdCF", filter);
    encrypt->SetValue("CF", filters);
    encrypt->SetValue("StmF", pool.NewName("StdCF"));
    encrypt->SetValue("StrF", pool.NewName("StdCF"));
  }
  encrypt->SetValue("O", pool.NewString(e.O, 1));
  encrypt->SetValue("U", pool.NewString(e.U, 1));
  if (e.version == 5) {
    encrypt->SetValue("OE", pool.NewString(e.OE, 1));
    encrypt->SetValue("UE", pool.NewString(e.UE, 1));
    encrypt->SetValue("Perms", pool.NewString(e.Perms, 1));
  }
  encrypt->SetValue("P", pool.NewNumeric(e.P));
  // Written only when false, since an absent entry means true.
  if (!e.encryptMetadata) encrypt->SetValue("EncryptMetadata", pool.NewBoolean(false));
  // The new dictionary is placed behind a fresh reference, so parsedValue_ no longer matches and
  // the next EncryptionMode re-parses.
  doc_.Trailer()->Delete("Encrypt");
  doc_.Trailer()->SetValue("Encrypt", doc_.NewReference(encrypt));
}

bool TPDFStandardSecurity::ApplyEncryption(std::string_view owner, std::string_view user,
                                           PermissionBits permissions, EncryptionCipher cipher) {
  // Only a document that is not encrypted yet can be encrypted.
  if (EncryptionMode() != 0) return false;
  // Every object is parsed now, while the document is still plain; saving then enciphers
  // each one from the model.
  doc_.LoadAllObjects();
  // The key derivation below reads the first /ID element, so /ID must exist.
  doc_.EnsureID();
  EncryptionEntries e;
  e.filter = "Standard";
  // Only the 40-bit cipher uses the older /P form.
  const bool strength128 = cipher != EncryptionCipher::Rc4Bits40;
  e.P = NewPermissionValue(permissions, strength128);
  std::string key;
  if (cipher == EncryptionCipher::Aes256) {
    e.version = 5;
    e.revision = 6;
    e.stringMethod = e.streamMethod = CryptMethod::Aes256;
    const std::string ownerBytes = PasswordBytes(owner, 6), userBytes = PasswordBytes(user, 6);
    // For AES-256 the file key is 32 random bytes that the password entries wrap. The older
    // revisions derive the key from the passwords and /ID.
    key = RandomBytes(32);
    Aes256Entries made = MakeAes256Entries(ownerBytes, userBytes, key, e.P, e.encryptMetadata);
    e.O = made.O;
    e.U = made.U;
    e.OE = made.OE;
    e.UE = made.UE;
    e.Perms = made.Perms;
  } else {
    switch (cipher) {
      // The comma operator sets both fields in one statement.
      case EncryptionCipher::Rc4Bits40: e.version = 1, e.revision = 2; break;
      case EncryptionCipher::Rc4Bits128: e.version = 2, e.revision = 3, e.lengthBits = 128; break;
      default:
        // Covers Aes128.
        e.version = 4, e.revision = 4, e.filterBits = 128;
        e.stringMethod = e.streamMethod = CryptMethod::Aes;
        break;
    }
    StandardSecurityParams params = e.Params(FirstId());
    const std::string ownerBytes = PasswordBytes(owner), userBytes = PasswordBytes(user);
    // /O is computed first because ComputeFileKey reads params.O.
    params.O = ComputeOwnerEntry(ownerBytes, userBytes, e.revision, params.keyBytes);
    key = ComputeFileKey(params, userBytes);
    e.O = params.O;
    e.U = ComputeUserEntry(key, params.id0, e.revision);
  }
  // Readers older than the cipher would take the file for damaged rather than ask for a password.
  const char* least = cipher == EncryptionCipher::Aes256 ? "1.7" : cipher == EncryptionCipher::Aes128 ? "1.6" : nullptr;
  if (least && doc_.Version() < least) doc_.SetVersion(least);
  // Marking every object plain makes WriteObjectBody encipher each one when saving.
  for (const auto& object : doc_.Objects()) object->Decrypted = true;
  WriteEncryptDictionary(e);
  Invalidate();
  // The re-parse must accept the dictionary just written, or the key is not activated.
  if (EncryptionMode() != 1) return false;
  // Permissions are taken from the argument, not decoded back from /P.
  permissions_ = permissions;
  computedKey_ = key;
  cipher_ = ObjectCipher(key, e.stringMethod, e.streamMethod);
  keyActive_ = true;
  return true;
}

std::string TPDFStandardSecurity::Fingerprint(std::string_view cipherKey) {
  if (EncryptionMode() != 1 || !keyActive_) return {};
  FingerprintFields f;
  f.O = entries_.O;
  f.U = entries_.U;
  f.keyBits = entries_.KeyBits();
  f.P = entries_.P;
  f.version = entries_.version;
  f.revision = entries_.revision;
  // /ID is kept as PDF text so ApplyFingerprint can parse it back.
  if (TPDFObject* id = doc_.Trailer()->GetValue("ID", false)) f.idText = id->ToPDF();
  f.key = computedKey_;
  // The stream method stands for both methods, as ApplyFingerprint sets both from it.
  f.cryptMethod = int32_t(entries_.streamMethod);
  f.OE = entries_.OE;
  f.UE = entries_.UE;
  f.Perms = entries_.Perms;
  return EncodeFingerprint(f, cipherKey);
}

bool TPDFStandardSecurity::ApplyFingerprint(std::string_view text, std::string_view cipherKey) {
  if (EncryptionMode() != 0) return false;
  auto f = DecodeFingerprint(text, cipherKey);
  if (!f || f->key.empty()) return false;
  TPDFObject* parsed = doc_.Pool().ParseObject(f->idText);
  TPDFArray* id = parsed ? parsed->AsArray() : nullptr;
  // The key is tied to the first /ID element, so at least one is required.
  if (id == nullptr || id->Count() < 1) return false;
  const auto method = static_cast<CryptMethod>(f->cryptMethod);
  // For /V 4 and above, only RC4, AES and AES-256 are accepted.
  if (f->version >= 4 && method != CryptMethod::Rc4 && method != CryptMethod::Aes && method != CryptMethod::Aes256) {
    return false;
  }
  doc_.LoadAllObjects();
  // The first element keeps the key valid; the second marks this file as a new one.
  TPDFArray* fresh = doc_.Pool().NewArray();
  fresh->Add(id->GetResolved(0));
  // The second /ID element is the MD5 of the clock ticks followed by the old /ID text.
  auto now = std::chrono::system_clock::now().time_since_epoch().count();
  fresh->Add(doc_.Pool().NewString(Md5Bytes(std::to_string(now) + f->idText), 1));
  doc_.Trailer()->SetValue("ID", fresh);
  // Every object is marked plain, so saving enciphers all of them.
  for (const auto& object : doc_.Objects()) object->Decrypted = true;
  EncryptionEntries e;
  e.version = f->version;
  e.revision = f->revision;
  // The same bit count serves as /Length and as the filter length.
  e.lengthBits = e.filterBits = f->keyBits;
  e.P = f->P;
  e.O = f->O;
  e.U = f->U;
  e.OE = f->OE;
  e.UE = f->UE;
  e.Perms = f->Perms;
  // Below /V 4 the methods keep their defaults.
  if (f->version >= 4) e.stringMethod = e.streamMethod = method;
  WriteEncryptDictionary(e);
  Invalidate();
  if (EncryptionMode() != 1) return false;
  computedKey_ = f->key;
  // The methods come from the re-parsed entries_, so they match the dictionary just written.
  cipher_ = ObjectCipher(f->key, entries_.stringMethod, entries_.streamMethod);
  keyActive_ = true;
  return true;
}

}  // namespace veltrane::pdf
