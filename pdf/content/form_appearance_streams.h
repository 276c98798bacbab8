#pragma once
// TFormAppearanceStreams: the normal appearance streams of one refresh of a form's fields. Each
// distinct appearance (content and box) is written once; every field that looks the same refers
// to that one stream, so a date stamp on 2000 pages adds one stream, not 2000.
//
// A field's earlier stream is rewritten in place unless a field outside the refresh still shows
// it, or another appearance of this refresh has taken it already: then the field gets a new one.

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "pdf/content/form_appearance.h"

namespace veltrane::pdf {

class TFormAppearanceStreams {
 public:
  // The refresh covers the form's fields whose Changed flag is set.
  TFormAppearanceStreams(TPDFDocument& document, TPDFForm& form) : document_(document), form_(form) {}

  // Points the field's AP /N at the stream that shows `appearance`.
  void Assign(TPDFField& field, const FieldAppearance& appearance);

 private:
  // Streams that fields outside the refresh show; read on first need.
  const std::unordered_set<const TPDFStream*>& Kept();

  TPDFDocument& document_;
  TPDFForm& form_;
  std::unordered_map<std::string, TPDFStream*> byLook_;
  std::unordered_set<const TPDFStream*> taken_;
  std::optional<std::unordered_set<const TPDFStream*>> kept_;
};

}  // namespace veltrane::pdf
