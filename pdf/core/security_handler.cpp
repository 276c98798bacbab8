#include "pdf/core/security_handler.h"

#include <chrono>
#include <memory>
#include <vector>

#include "pdf/core/md5.h"
#include "pdf/core/security_object_crypt.h"

namespace veltrane::pdf {
namespace {

int IntegerOf(TPDFDictionary* dict, std::string_view key) {
  return int(dict->GetInteger(key, 0));
}

std::string StringOf(TPDFDictionary* dict, std::string_view key) {
  TPDFObject* value = dict->GetValue(key, true);
  TPDFString* s = value ? value->AsString() : nullptr;
  return s ? s->Value : std::string();
}

std::string NameOf(TPDFDictionary* dict, std::string_view key) {
  TPDFObject* value = dict->GetValue(key, true);
  TPDFName* n = value ? value->AsName() : nullptr;
  return n ? n->Value : std::string();
}

// /StrF or /StmF of a /V 4 dictionary: the method of the crypt filter it names.
bool ReadCryptFilter(TPDFDictionary* encrypt, std::string_view key, CryptMethod& method, int& bits) {
  std::string name = NameOf(encrypt, key);
  if (name.empty() || name == "Identity") {
    method = CryptMethod::Identity;
    return true;
  }
  TPDFDictionary* filters = encrypt->GetDictionary("CF");
  TPDFDictionary* filter = filters ? filters->GetDictionary(name) : nullptr;
  if (filter == nullptr) return false;
  std::string cfm = NameOf(filter, "CFM");
  if (cfm == "V2") {
    method = CryptMethod::Rc4;
    // Lengths are in bytes; some writers give bits.
    int length = IntegerOf(filter, "Length");
    if (length > 0) bits = length <= 16 ? length * 8 : length;
    return true;
  }
  if (cfm == "AESV2") {
    method = CryptMethod::Aes;
    bits = 128;
    return true;
  }
  if (cfm == "None") {
    method = CryptMethod::Identity;
    return true;
  }
  return false;  // AESV3 and unknown methods
}

}  // namespace

std::unique_ptr<TPDFSecurityHandler> MakeStandardSecurity(TPDFDocument& document) {
  return std::make_unique<TPDFStandardSecurity>(document);
}

TPDFStandardSecurity& TPDFStandardSecurity::Install(TPDFDocument& document) {
  if (auto* existing = dynamic_cast<TPDFStandardSecurity*>(document.SecurityHandler())) return *existing;
  auto handler = std::make_unique<TPDFStandardSecurity>(document);
  auto& ref = *handler;
  document.SetSecurityHandler(std::move(handler));
  return ref;
}

bool TPDFStandardSecurity::ReadEntries(TPDFDictionary* encrypt) {
  EncryptionEntries e;
  e.filter = NameOf(encrypt, "Filter");
  e.version = IntegerOf(encrypt, "V");
  e.revision = IntegerOf(encrypt, "R");
  e.lengthBits = IntegerOf(encrypt, "Length");
  e.P = int32_t(uint32_t(encrypt->GetInteger("P", 0)));
  e.O = StringOf(encrypt, "O");
  e.U = StringOf(encrypt, "U");
  if (TPDFObject* em = encrypt->GetValue("EncryptMetadata", true); em && em->AsBoolean()) {
    e.encryptMetadata = em->AsBoolean()->Value;
  }
  if (e.version == 4) {
    e.filtersUnderstood = ReadCryptFilter(encrypt, "StrF", e.stringMethod, e.filterBits) &&
                          ReadCryptFilter(encrypt, "StmF", e.streamMethod, e.filterBits);
  }
  entries_ = e;
  return e.Mode() == 1;
}

void TPDFStandardSecurity::Parse() {
  parsed_ = true;
  mode_ = 0;
  encryptNumber_ = -1;
  TPDFDictionary* trailer = doc_.Trailer();
  TPDFObject* value = trailer ? trailer->GetValue("Encrypt", false) : nullptr;
  parsedValue_ = value;
  if (value == nullptr) return;
  if (TPDFIndRef* ref = value->AsIndRef()) {
    encryptNumber_ = ref->RefNumber;
    value = ref->Resolve();
  }
  TPDFDictionary* encrypt = value ? value->AsDictionary() : nullptr;
  mode_ = (encrypt && ReadEntries(encrypt)) ? 1 : 2;
}

int TPDFStandardSecurity::EncryptionMode() {
  // Re-read whenever the trailer's /Encrypt entry is another one than last time.
  TPDFObject* current = doc_.Trailer() ? doc_.Trailer()->GetValue("Encrypt", false) : nullptr;
  if (!parsed_ || current != parsedValue_) Parse();
  return mode_;
}

int TPDFStandardSecurity::KeyBits() {
  return EncryptionMode() == 0 ? 0 : entries_.KeyBits();
}

std::string TPDFStandardSecurity::FirstId() {
  TPDFArray* id = doc_.Trailer() ? doc_.Trailer()->GetArray("ID") : nullptr;
  TPDFObject* first = id && id->Count() > 0 ? id->GetResolved(0) : nullptr;
  TPDFString* s = first ? first->AsString() : nullptr;
  return s ? s->Value : std::string();
}

bool TPDFStandardSecurity::RunCheck(std::optional<std::string> key) {
  shortP_ = uint32_t(entries_.P) < 65536;
  permissions_ = PermissionsFromValue(entries_.P);
  if (!key) return false;
  computedKey_ = std::move(*key);
  return true;
}

bool TPDFStandardSecurity::CheckUserPassword(std::string_view password) {
  if (EncryptionMode() != 1) return EncryptionMode() == 0 && password.empty();
  const StandardSecurityParams params = entries_.Params(FirstId());
  // The standard form first, then the bytes as typed (what some programs wrote).
  const std::string standard = PasswordBytes(password);
  if (RunCheck(pdf::CheckUserPassword(params, standard))) return true;
  return standard != password && RunCheck(pdf::CheckUserPassword(params, password));
}

bool TPDFStandardSecurity::CheckOwnerPassword(std::string_view password) {
  if (EncryptionMode() != 1) return EncryptionMode() == 0 && password.empty();
  const StandardSecurityParams params = entries_.Params(FirstId());
  const std::string standard = PasswordBytes(password);
  if (RunCheck(pdf::CheckOwnerPassword(params, standard))) return true;
  return standard != password && RunCheck(pdf::CheckOwnerPassword(params, password));
}

bool TPDFStandardSecurity::AcceptPassword(std::string_view password) {
  if (!CheckUserPassword(password) && !CheckOwnerPassword(password)) {
    doc_.Password.clear();
    return false;
  }
  doc_.Password = "!" + std::string(password);
  if (EncryptionMode() == 1) {
    cipher_ = ObjectCipher(computedKey_, entries_.stringMethod, entries_.streamMethod);
    keyActive_ = true;
    // Objects parsed before the password was known are still in stored form; those taken
    // from object streams could not be read at all and are read again.
    std::vector<TPDFIndObj*> unreadable;
    for (const auto& object : doc_.Objects()) {
      if (!object->Loaded || object->Decrypted) continue;
      if (object->Compressed) {
        unreadable.push_back(object.get());
      } else {
        DecryptInMemory(*object);
      }
    }
    if (!unreadable.empty()) {
      doc_.ForgetObjectStreams();
      for (TPDFIndObj* object : unreadable) doc_.LoadObject(*object);
      doc_.RebuildPageTree();
    }
  }
  return true;
}

int TPDFStandardSecurity::SetPassword(std::string_view password) {
  int mode = EncryptionMode();
  if (mode == 0) return 3;
  if (mode == 2) return 4;
  bool user = CheckUserPassword(password);
  bool owner = CheckOwnerPassword(password);
  if (!user && !owner) {
    doc_.Password.clear();
    return 0;
  }
  AcceptPassword(password);
  return user && owner ? 5 : owner ? 2 : 1;
}

ObjectCryptScope TPDFStandardSecurity::ScopeOf(const TPDFIndObj& object) const {
  return ObjectCryptScope{object.Number, object.Generation, entries_.encryptMetadata};
}

bool TPDFStandardSecurity::StaysClear(const TPDFIndObj& object) const {
  if (object.Number == encryptNumber_) return true;
  TPDFStream* stream = object.Object ? object.Object->AsStream() : nullptr;
  return stream && stream->Dict()->TypeName() == "XRef";
}

void TPDFStandardSecurity::DecryptInMemory(TPDFIndObj& object) {
  // Objects taken out of an object stream were deciphered with their stream.
  if (!object.Compressed && !StaysClear(object) && object.Object) {
    if (!DecryptObjectTree(cipher_, ScopeOf(object), object.Object)) {
      doc_.Warn("object " + std::to_string(object.Number) + " could not be deciphered");
    }
  }
  object.Decrypted = true;
}

void TPDFStandardSecurity::AfterLoad() {
  if (EncryptionMode() == 1) AcceptPassword("");
}

void TPDFStandardSecurity::AfterObjectLoaded(TPDFIndObj& object) {
  if (!keyActive_ || object.Decrypted || EncryptionMode() != 1) return;
  DecryptInMemory(object);
}

void TPDFStandardSecurity::PrepareObjectStream(TPDFIndObj& objectStream) {
  if (keyActive_ && objectStream.Loaded && !objectStream.Decrypted && EncryptionMode() == 1) {
    DecryptInMemory(objectStream);
  }
}

bool TPDFStandardSecurity::WriteObjectBody(TPDFIndObj& object, std::string& out) {
  if (!keyActive_ || EncryptionMode() != 1 || object.Object == nullptr || StaysClear(object)) {
    return false;
  }
  // Objects made in memory have no stored form: they are plain.
  bool plain = object.Decrypted || (object.RawLength == 0 && !object.Compressed);
  if (!plain) return false;
  AppendEncryptedPDF(cipher_, ScopeOf(object), object.Object, out);
  return true;
}

bool TPDFStandardSecurity::PrepareInfoRead() {
  if (EncryptionMode() != 1 || !PasswordAccepted()) return false;
  // Restore the key of the accepted password, as a check that it still opens the file.
  std::string_view password = std::string_view(doc_.Password).substr(1);
  return CheckUserPassword(password) || CheckOwnerPassword(password);
}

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
  if (!CheckUserPassword(password) && !CheckOwnerPassword(password)) return false;
  cipher_ = ObjectCipher(computedKey_, entries_.stringMethod, entries_.streamMethod);
  keyActive_ = true;
  // Parsing deciphers each object (AfterObjectLoaded); what was parsed before is done here.
  doc_.LoadAllObjects();
  for (const auto& object : doc_.Objects()) {
    if (object->Loaded && !object->Decrypted) DecryptInMemory(*object);
  }
  doc_.Trailer()->Unlink("Encrypt");
  if (encryptNumber_ >= 0) {
    for (const auto& object : doc_.Objects()) {
      if (object->Number == encryptNumber_ && object->Object) {
        // Nothing refers to it any more; keep its number free of the old entries.
        object->Object = doc_.Pool().NewNull();
      }
    }
  }
  keyActive_ = false;
  Invalidate();
  return EncryptionMode() == 0;
}

void TPDFStandardSecurity::WriteEncryptDictionary(std::string_view O, std::string_view U, int32_t P,
                                                  int version, int revision, int keyBits) {
  TPDFStructure& pool = doc_.Pool();
  TPDFDictionary* encrypt = pool.NewDictionary();
  encrypt->SetValue("Filter", pool.NewName("Standard"));
  encrypt->SetValue("V", pool.NewNumeric(version));
  encrypt->SetValue("R", pool.NewNumeric(revision));
  if (version >= 2) encrypt->SetValue("Length", pool.NewNumeric(keyBits));
  encrypt->SetValue("O", pool.NewString(O, 1));
  encrypt->SetValue("U", pool.NewString(U, 1));
  encrypt->SetValue("P", pool.NewNumeric(P));
  doc_.Trailer()->Delete("Encrypt");
  doc_.Trailer()->SetValue("Encrypt", doc_.NewReference(encrypt));
}

bool TPDFStandardSecurity::ApplyEncryption(std::string_view owner, std::string_view user,
                                           PermissionBits permissions, bool strength128) {
  if (EncryptionMode() != 0) return false;
  // Every object is parsed now, while the document is still plain; saving then enciphers
  // each one from the model.
  doc_.LoadAllObjects();
  const int revision = strength128 ? 3 : 2;
  const int keyBits = strength128 ? 128 : 40;
  doc_.EnsureID();
  StandardSecurityParams params;
  params.revision = revision;
  params.keyBytes = keyBits / 8;
  params.P = NewPermissionValue(permissions, strength128);
  params.id0 = FirstId();
  const std::string ownerBytes = PasswordBytes(owner), userBytes = PasswordBytes(user);
  params.O = ComputeOwnerEntry(ownerBytes, userBytes, revision, params.keyBytes);
  std::string key = ComputeFileKey(params, userBytes);
  params.U = ComputeUserEntry(key, params.id0, revision);
  for (const auto& object : doc_.Objects()) object->Decrypted = true;
  WriteEncryptDictionary(params.O, params.U, params.P, strength128 ? 2 : 1, revision, keyBits);
  Invalidate();
  if (EncryptionMode() != 1) return false;
  permissions_ = permissions;
  computedKey_ = key;
  cipher_ = ObjectCipher(key, CryptMethod::Rc4, CryptMethod::Rc4);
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
  if (TPDFObject* id = doc_.Trailer()->GetValue("ID", false)) f.idText = id->ToPDF();
  f.key = computedKey_;
  return EncodeFingerprint(f, cipherKey);
}

bool TPDFStandardSecurity::ApplyFingerprint(std::string_view text, std::string_view cipherKey) {
  if (EncryptionMode() != 0) return false;
  auto f = DecodeFingerprint(text, cipherKey);
  if (!f || f->key.empty()) return false;
  TPDFObject* parsed = doc_.Pool().ParseObject(f->idText);
  TPDFArray* id = parsed ? parsed->AsArray() : nullptr;
  if (id == nullptr || id->Count() < 1) return false;
  doc_.LoadAllObjects();
  // The first element keeps the key valid; the second marks this file as a new one.
  TPDFArray* fresh = doc_.Pool().NewArray();
  fresh->Add(id->GetResolved(0));
  auto now = std::chrono::system_clock::now().time_since_epoch().count();
  fresh->Add(doc_.Pool().NewString(Md5Bytes(std::to_string(now) + f->idText), 1));
  doc_.Trailer()->SetValue("ID", fresh);
  for (const auto& object : doc_.Objects()) object->Decrypted = true;
  WriteEncryptDictionary(f->O, f->U, f->P, f->version, f->revision, f->keyBits);
  Invalidate();
  if (EncryptionMode() != 1) return false;
  computedKey_ = f->key;
  cipher_ = ObjectCipher(f->key, entries_.stringMethod, entries_.streamMethod);
  keyActive_ = true;
  return true;
}

}  // namespace veltrane::pdf
