/*
 * Reads field dictionaries. InheritedFieldValue climbs /Parent for inheritable keys. TPDFField
 * caches the /Rect as left, top, width and height. Kind caches the field type, worked out from the
 * inherited /FT and /Ff.
 */
#include "pdf/content/form_field.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace veltrane::pdf {

TPDFObject* InheritedFieldValue(TPDFDictionary* field, std::string_view key) {
  // A damaged file may chain /Parent entries into a loop: each dictionary is visited once.
  std::vector<const TPDFDictionary*> visited;
  for (TPDFDictionary* node = field; node != nullptr && visited.size() < static_cast<size_t>(kMaxFieldDepth);
       node = node->GetDictionary("Parent")) {
    if (std::find(visited.begin(), visited.end(), node) != visited.end()) break;
    visited.push_back(node);
    // A null value counts as absent, so the search goes on to the parent.
    if (TPDFObject* value = node->GetValue(key, true); value != nullptr && !value->IsNull()) return value;
  }
  return nullptr;
}

TPDFField::TPDFField(TPDFDictionary* dict) : dict_(dict) {
  TPDFArray* rect = dict->GetArray("Rect");
  // Without exactly four finite numbers in /Rect, the cached box keeps its initial values.
  if (rect == nullptr || rect->Count() != 4) return;
  double v[4];
  for (int i = 0; i < 4; ++i) {
    TPDFObject* item = rect->GetResolved(i);
    TPDFNumeric* number = item != nullptr ? item->AsNumeric() : nullptr;
    if (number == nullptr || !std::isfinite(number->Value)) return;
    v[i] = number->Value;
  }
  // Corners may come in any order: [100 50 20 80] gives left 20, top 80, width 80, height 30.
  left_ = std::min(v[0], v[2]);
  top_ = std::max(v[1], v[3]);
  width_ = std::fabs(v[2] - v[0]);
  height_ = std::fabs(v[3] - v[1]);
}

int TPDFField::Kind() {
  // A negative kind_ means the kind is not yet worked out. The result is cached, so later /FT or
  // /Ff changes are not seen.
  if (kind_ >= 0) return kind_;
  TPDFObject* type = InheritedFieldValue(dict_, "FT");
  const std::string ft = type != nullptr && type->AsName() != nullptr ? type->AsName()->Value : "";
  kind_ = kFieldNone;
  if (ft == "Tx") kind_ = kFieldText;
  else if (ft == "Ch") kind_ = kFieldChoice;
  else if (ft == "Sig") kind_ = kFieldSignature;
  else if (ft == "Btn") {
    TPDFObject* flags = InheritedFieldValue(dict_, "Ff");
    const auto ff = flags != nullptr && flags->AsNumeric() != nullptr
                        ? static_cast<std::int64_t>(flags->AsNumeric()->Value) : 0;
    // Bits 65536 and 32768 of /Ff are the push-button and radio flags. A button with /Kids and
    // neither flag is also taken as radio.
    if (ff & 65536) kind_ = kFieldPushButton;
    else if ((ff & 32768) || dict_->GetArray("Kids") != nullptr) kind_ = kFieldRadio;
    else kind_ = kFieldCheckBox;
  }
  return kind_;
}

void TPDFField::SetRect(double left, double top, double width, double height) {
  // Rect is written as [left bottom right top]. The cached values are normalised as in the
  // constructor, so a negative width or height still gives a positive size.
  dict_->SetValue("Rect", dict_->Pool()->NewNumberArray({left, top - height, left + width, top}));
  left_ = std::min(left, left + width);
  top_ = std::max(top, top - height);
  width_ = std::fabs(width);
  height_ = std::fabs(height);
}

}  // namespace veltrane::pdf
