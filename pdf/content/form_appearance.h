#pragma once
// The normal appearance stream of a form field: background, border and value as a viewer would
// show them before any script or user changed the field.

#include <optional>
#include <string>

#include "pdf/content/form.h"

namespace veltrane::pdf {

// What a field's normal appearance stream holds: its content (decoded) and its box.
struct FieldAppearance {
  std::string content;
  double width = 0, height = 0;
};

// The field's appearance as it stands now; nullopt for fields that get none: only text,
// push-button and signature fields with a positive width and height have one.
std::optional<FieldAppearance> DrawFieldAppearance(TPDFForm& form, TPDFField& field, int precision);

// Removes the field's appearances, also its kids', so that the viewer draws it.
void RemoveAppearances(TPDFDictionary* field);

}  // namespace veltrane::pdf
