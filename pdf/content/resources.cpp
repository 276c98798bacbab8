/*
 * Enters indirect references into the selected page's resource dictionaries and makes names for
 * new resources. RegisterPageResource creates the category dictionary on first use and skips
 * rewriting an entry that already points at the same object. NewResourceName draws on a per-thread
 * generator and the caller's counter, so each call changes that counter.
 */
#include "pdf/content/resources.h"

#include <chrono>
#include <cstdint>
#include <random>

#include "pdf/core/md5.h"

namespace veltrane::pdf {

void RegisterPageResource(TPDFDocument& document, std::string_view category, std::string_view name,
                          const TPDFObject* object) {
  // A null or direct object is ignored, because the entry must be an indirect reference.
  if (object == nullptr || !object->Indirect) return;
  TPDFDictionary* resources = document.PageTree().PageResources();
  if (resources == nullptr) return;
  TPDFDictionary* entries = resources->GetDictionary(category);
  if (entries == nullptr) {
    // The category dictionary is created on first use and stored directly in the resources.
    entries = document.Pool().NewDictionary();
    resources->SetValue(category, entries);
  }
  if (TPDFObject* current = entries->GetValue(name)) {
    TPDFIndRef* ref = current->AsIndRef();
    // The same number and generation means the entry already names this object, so the dictionary
    // stays as it is.
    if (ref != nullptr && ref->RefNumber == object->Number && ref->RefGeneration == object->Generation) return;
  }
  entries->SetValue(name, document.Pool().NewIndRef(object->Number, object->Generation));
}

std::string NewResourceName(std::string_view prefix, int& counter, const void* document) {
  static thread_local std::mt19937 random{std::random_device{}()};
  const auto now = std::chrono::system_clock::now().time_since_epoch().count();
  std::string seed = std::to_string(now);
  // random() % 26 picks one of the letters A to Z.
  seed += static_cast<char>('A' + random() % 26);
  seed += std::to_string(++counter);
  seed += std::to_string(reinterpret_cast<std::uintptr_t>(document));
  // With prefix "Im" the result is "Im" plus 8 digest characters, 10 characters in all.
  return std::string(prefix) + Md5Hex(seed).substr(0, 8);
}

}  // namespace veltrane::pdf
