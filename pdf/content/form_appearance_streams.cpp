/*
 * Shares appearance streams within one refresh. Assign looks up the appearance in byLook_, keyed
 * by content and exact box, and points the field's /N at an earlier stream with the same look.
 * Otherwise it rewrites the field's own stream when nothing else depends on it, or makes a new
 * indirect one, and records it in taken_ and byLook_. Kept lazily collects the streams of fields
 * not in the refresh, relying on their Changed flags being unset at that point.
 */
#include "pdf/content/form_appearance_streams.h"

#include <utility>

namespace veltrane::pdf {
namespace {

TPDFStream* NormalStream(TPDFDictionary* field) {
  TPDFDictionary* ap = field->GetDictionary("AP");
  TPDFObject* normal = ap != nullptr ? ap->GetValue("N", true) : nullptr;
  return normal != nullptr ? normal->AsStream() : nullptr;
}

// Equal keys mean equal bytes in the file: the content and the exact box.
std::string LookKey(const FieldAppearance& look) {
  std::string key = look.content;
  // The raw bytes of each double go into the key, so boxes that differ in any bit get distinct
  // streams.
  for (double v : {look.width, look.height}) key.append(reinterpret_cast<const char*>(&v), sizeof v);
  return key;
}

}  // namespace

const std::unordered_set<const TPDFStream*>& TFormAppearanceStreams::Kept() {
  if (!kept_) {
    kept_.emplace();
    for (int i = 1; i <= form_.FieldCount(); ++i) {
      TPDFField* field = form_.Field(i);
      if (field->Changed) continue;
      if (TPDFStream* stream = NormalStream(field->Dict())) kept_->insert(stream);
    }
  }
  return *kept_;
}

void TFormAppearanceStreams::Assign(TPDFField& field, const FieldAppearance& appearance) {
  TPDFStructure& pool = document_.Pool();
  TPDFDictionary* ap = field.Dict()->GetDictionary("AP");
  if (ap == nullptr) {
    ap = pool.NewDictionary();
    field.Dict()->SetValue("AP", ap);
  }
  TPDFStream* current = NormalStream(field.Dict());
  std::string key = LookKey(appearance);
  if (auto found = byLook_.find(key); found != byLook_.end()) {
    if (found->second != current) ap->SetValue("N", pool.NewIndRef(found->second->Number, found->second->Generation));
    return;
  }
  TPDFStream* n = current;
  // Rewriting a direct stream, one already filled this refresh, or one an untouched field shows
  // would affect others, so a new indirect stream is made.
  if (n == nullptr || !n->Indirect || taken_.contains(n) || Kept().contains(n)) {
    n = pool.NewStream("");
    ap->SetValue("N", document_.NewReference(n));
  }
  TPDFDictionary* dict = n->Dict();
  dict->SetValue("BBox", pool.NewNumberArray({0, 0, appearance.width, appearance.height}));
  dict->SetValue("Subtype", pool.NewName("Form"));
  // The stream's resources refer to /DR, which Repair made indirect.
  dict->SetValue("Resources", pool.NewIndRef(form_.Resources()->Number, form_.Resources()->Generation));
  n->SetContent(appearance.content, true);
  taken_.insert(n);
  byLook_.emplace(std::move(key), n);
}

}  // namespace veltrane::pdf
