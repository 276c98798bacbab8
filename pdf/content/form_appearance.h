#pragma once
// The normal appearance stream of a form field: background, border and value as a viewer would
// show them before any script or user changed the field.

#include "pdf/content/form.h"

namespace veltrane::pdf {

// With the form's NeedAppearances true the field's appearances are removed instead (the viewer
// draws it); a form without the entry gets NeedAppearances false. Only text, push-button and
// signature fields with a positive width and height get a stream.
void RefreshAppearance(TPDFDocument& document, TPDFForm& form, TPDFField& field);

}  // namespace veltrane::pdf
