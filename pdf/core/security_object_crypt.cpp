/*
 * Ciphers every string and stream payload reachable from one indirect object's tree, either in
 * place (DecryptObjectTree) or only for the written text (AppendEncryptedPDF). Both share Walk,
 * which visits each container, string and stream once by pointer, so shared or cyclic subtrees are
 * handled once. They also share DataStaysClear, which picks the streams whose data is left as
 * stored.
 */
#include "pdf/core/security_object_crypt.h"

#include <unordered_set>
#include <utility>
#include <vector>

#include "pdf/core/object.h"

namespace veltrane::pdf {
namespace {

// Deeper subtrees are skipped silently, which bounds recursion on malformed files.
constexpr int kMaxDepth = 256;

// Streams whose data the standard keeps in the clear: cross-reference streams, and metadata
// when /EncryptMetadata is false. A stream with its own /Crypt filter carries its own rules;
// we leave its data as stored.
bool DataStaysClear(TPDFStream* stream, const ObjectCryptScope& scope) {
  TPDFDictionary* dict = stream->Dict();
  std::string type = dict->TypeName();
  if (type == "XRef") return true;
  // Metadata is left clear only when the scope says /EncryptMetadata is false.
  if (type == "Metadata" && !scope.encryptMetadata) return true;
  TPDFObject* filter = dict->GetValue("Filter", true);
  if (filter == nullptr) return false;
  if (TPDFName* name = filter->AsName()) return name->Value == "Crypt";
  // One /Crypt anywhere in a filter array is enough.
  if (TPDFArray* filters = filter->AsArray()) {
    for (int i = 0; i < filters->Count(); ++i) {
      TPDFName* name = filters->GetResolved(i) ? filters->GetResolved(i)->AsName() : nullptr;
      if (name && name->Value == "Crypt") return true;
    }
  }
  return false;
}

// Visits every string and stream of a tree once, children before nothing in particular.
template <class OnString, class OnStream>
void Walk(TPDFObject* object, int depth, std::unordered_set<TPDFObject*>& seen, OnString onString,
          OnStream onStream) {
  if (object == nullptr || depth > kMaxDepth) return;
  switch (object->Kind()) {
    case ObjectKind::String:
      if (seen.insert(object).second) onString(object->AsString());
      return;
    case ObjectKind::Array: {
      // Containers are marked before their children, so a cycle back to an ancestor stops here.
      if (!seen.insert(object).second) return;
      TPDFArray* array = object->AsArray();
      for (int i = 0; i < array->Count(); ++i) Walk(array->Get(i), depth + 1, seen, onString, onStream);
      return;
    }
    case ObjectKind::Dictionary: {
      if (!seen.insert(object).second) return;
      TPDFDictionary* dict = object->AsDictionary();
      for (int i = 0; i < dict->EntryCount(); ++i) {
        Walk(dict->EntryAt(i).second, depth + 1, seen, onString, onStream);
      }
      return;
    }
    case ObjectKind::Stream: {
      if (!seen.insert(object).second) return;
      TPDFStream* stream = object->AsStream();
      // The stream's data is handled before its dictionary's strings.
      onStream(stream);
      Walk(stream->Dict(), depth + 1, seen, onString, onStream);
      return;
    }
    default:
      return;
  }
}

}  // namespace

bool DecryptObjectTree(const ObjectCipher& cipher, const ObjectCryptScope& scope, TPDFObject* root) {
  bool ok = true;
  std::unordered_set<TPDFObject*> seen;
  Walk(
      root, 0, seen,
      [&](TPDFString* s) {
        // One failure clears ok for good, and the walk goes on.
        ok &= cipher.Decrypt(CryptTarget::String, scope.number, scope.generation, s->Value);
      },
      [&](TPDFStream* s) {
        if (DataStaysClear(s, scope)) return;
        // The data is moved out and given back through SetData.
        std::string data = std::move(s->Data);
        ok &= cipher.Decrypt(CryptTarget::Stream, scope.number, scope.generation, data);
        s->SetData(std::move(data));
      });
  return ok;
}

void AppendEncryptedPDF(const ObjectCipher& cipher, const ObjectCryptScope& scope,
                        TPDFObject* root, std::string& out) {
  // Swap enciphered copies in, write, swap the plain bytes back: one pass of the cipher and the
  // model is as it was.
  std::vector<std::pair<TPDFString*, std::string>> strings;
  std::vector<std::pair<TPDFStream*, std::string>> streams;
  std::unordered_set<TPDFObject*> seen;
  Walk(
      root, 0, seen,
      [&](TPDFString* s) {
        std::string sealed = s->Value;
        cipher.Encrypt(CryptTarget::String, scope.number, scope.generation, sealed);
        // std::exchange swaps in the sealed copy and keeps the plain text for restoring.
        strings.emplace_back(s, std::exchange(s->Value, std::move(sealed)));
      },
      [&](TPDFStream* s) {
        if (DataStaysClear(s, scope)) return;
        std::string sealed = s->Data;
        cipher.Encrypt(CryptTarget::Stream, scope.number, scope.generation, sealed);
        std::string plain = std::move(s->Data);
        s->SetData(std::move(sealed));
        streams.emplace_back(s, std::move(plain));
      });
  root->AppendPDF(out);
  // The plain values are restored after writing, whatever was ciphered.
  for (auto& [s, plain] : strings) s->Value = std::move(plain);
  for (auto& [s, plain] : streams) s->SetData(std::move(plain));
}

}  // namespace veltrane::pdf
