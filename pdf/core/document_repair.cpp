// Repair: when the cross-reference data are missing, point at the wrong places or the trailer is
// damaged, the object table and trailer are rebuilt from what a scan of the file finds. The
// newest definition of an object is the last one in the file; objects written plainly win over
// those in object streams, and of two object streams the later one wins.
#include <algorithm>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "pdf/core/document.h"
#include "pdf/core/object_scan.h"
#include "pdf/core/parser.h"

namespace veltrane::pdf {

namespace {

// How far into an object the catalog's /Type is looked for.
constexpr std::size_t kCatalogWindow = 4096;

}  // namespace

bool TPDFDocument::Repair(const std::string& damage) {
  ResetObjectTable();
  damage_ = damage;
  TPDFObjectScan scan(image_);
  scan.Run();
  const std::vector<TScannedObject>& found = scan.Objects();
  std::unordered_map<std::int32_t, std::size_t> newest;
  newest.reserve(found.size());
  for (std::size_t i = 0; i < found.size(); ++i) newest[found[i].number] = i;
  if (newest.empty()) return Fail(TPDFErrorKind::Damaged, damage + "; no objects found in the file to repair it from");

  std::vector<std::size_t> bounds = scan.Boundaries();
  bounds.reserve(bounds.size() + found.size());
  for (const TScannedObject& o : found) bounds.push_back(o.offset);
  std::sort(bounds.begin(), bounds.end());
  bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
  std::vector<std::size_t> kept;
  kept.reserve(newest.size());
  for (const auto& [number, index] : newest) kept.push_back(index);
  std::sort(kept.begin(), kept.end());  // file order is offset order
  objects_.reserve(kept.size());
  byKey_.reserve(kept.size() * 2);
  for (std::size_t index : kept) {
    const TScannedObject& o = found[index];
    auto entry = std::make_unique<TPDFIndObj>();
    entry->Document = this;
    entry->Number = o.number;
    entry->Generation = o.generation;
    auto next = std::upper_bound(bounds.begin(), bounds.end(), o.offset);
    std::size_t end = next == bounds.end() ? image_.size() : *next;
    if (o.end != 0 && o.end < end) end = o.end;
    entry->RawOffset = o.offset;
    entry->RawLength = end - o.offset;
    if (o.objectStream && o.generation == 0) scannedObjectStreams_.push_back(o.number);
    IndexObject(entry.get());
    objects_.push_back(std::move(entry));
  }

  // The newest trailer, with what it lacks of the catalog, information, ID and encryption taken
  // from older ones.
  const std::vector<TScannedTrailer>& trailers = scan.Trailers();
  for (auto t = trailers.rbegin(); t != trailers.rend(); ++t) {
    TPDFObject* parsed = pool_->ParseObject(t->text);
    TPDFDictionary* dict = parsed != nullptr ? parsed->AsDictionary() : nullptr;
    if (dict == nullptr) continue;
    if (trailer_->EntryCount() == 0) {
      trailer_ = dict;
      continue;
    }
    for (const char* key : {"Root", "Info", "ID", "Encrypt"}) {
      TPDFObject* value = dict->GetValue(key);
      if (trailer_->GetValue(key) == nullptr && value != nullptr) trailer_->SetValue(key, pool_->ParseObject(value->ToPDF()));
    }
  }
  for (const char* key : {"Prev", "Type", "W", "Index", "Length", "Filter", "DecodeParms", "XRefStm"}) trailer_->Delete(key);
  TPDFObject* root = trailer_->GetValue("Root");
  TPDFIndRef* rootRef = root != nullptr ? root->AsIndRef() : nullptr;
  if (rootRef == nullptr || FindIndObj(rootRef->RefNumber, rootRef->RefGeneration) == nullptr) {
    // No usable /Root: the newest object that is a catalog.
    for (auto o = objects_.rbegin(); o != objects_.rend(); ++o) {
      TPDFIndObj& entry = **o;
      std::string_view text = std::string_view(image_).substr(entry.RawOffset, std::min(entry.RawLength, kCatalogWindow));
      if (text.find("/Catalog") == std::string_view::npos) continue;
      TPDFObject* object = LoadObject(entry);
      const bool catalog = object != nullptr && object->AsDictionary() != nullptr &&
                           object->AsDictionary()->TypeName() == "Catalog";
      UnloadObject(entry);
      if (!catalog) continue;
      trailer_->SetValue("Root", pool_->NewIndRef(entry.Number, entry.Generation));
      break;
    }
  }
  repaired_ = true;
  Warn("the cross-reference data are damaged (" + damage + "); repaired from the " + std::to_string(objects_.size()) +
       " objects found in the file");
  return true;
}

void TPDFDocument::AddScannedObjectStreams() {
  if (scannedObjectStreams_.empty()) return;
  std::unordered_set<std::int32_t> taken;
  taken.reserve(objects_.size());
  for (const auto& entry : objects_) taken.insert(entry->Number);
  std::vector<std::unique_ptr<TPDFIndObj>> added;
  for (auto s = scannedObjectStreams_.rbegin(); s != scannedObjectStreams_.rend(); ++s) {
    const ObjectStreamCache* cache = DecodedObjectStream(*s);
    if (cache == nullptr) continue;
    for (std::size_t i = 0; i + 1 < cache->index.size(); i += 2) {
      const std::int64_t number = cache->index[i];
      if (number <= 0 || number > std::numeric_limits<std::int32_t>::max()) continue;
      if (!taken.insert(static_cast<std::int32_t>(number)).second) continue;
      auto entry = std::make_unique<TPDFIndObj>();
      entry->Document = this;
      entry->Number = static_cast<std::int32_t>(number);
      entry->Compressed = true;
      entry->StreamNumber = *s;
      entry->StreamIndex = static_cast<std::int32_t>(i / 2);
      IndexObject(entry.get());
      added.push_back(std::move(entry));
    }
  }
  scannedObjectStreams_.clear();
  // Objects from object streams come first, as after a normal load.
  objects_.insert(objects_.begin(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
}

void TPDFDocument::UnloadObject(TPDFIndObj& entry) {
  if (!entry.Loaded) return;
  if (entry.Object != nullptr) pool_->ReleaseTree(entry.Object);
  entry.Object = nullptr;
  entry.Loaded = false;
  entry.Decrypted = false;
}

}  // namespace veltrane::pdf
