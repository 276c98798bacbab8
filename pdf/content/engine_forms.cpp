// TPDFEngine: form fields of the selected document.
#include <cmath>

#include "pdf/content/engine.h"
#include "pdf/content/form_da.h"

namespace veltrane::pdf {
namespace {

// Colour components must lie in 0 to 1; NaN fails both tests.
bool Unit(double v) { return v >= 0 && v <= 1; }

// Indexed by border style 0 to 4; out-of-range styles become 0.
constexpr const char* kBorderStyles[] = {"S", "D", "B", "I", "U"};

// The dictionary under `key`, made indirect when missing.
TPDFDictionary* IndirectEntry(TPDFDocument& doc, TPDFDictionary* owner, const char* key) {
  // An existing dictionary, direct or referenced, is edited in place.
  if (TPDFDictionary* d = owner->GetDictionary(key)) return d;
  TPDFDictionary* d = doc.Pool().NewDictionary();
  owner->SetValue(key, doc.NewReference(d));
  return d;
}

}  // namespace

TPDFForm* TPDFEngine::Form() {
  // One cached form per document id.
  auto& form = forms_[selected_->id];
  // The form is read once; again only when the catalog's form dictionary is another one now.
  TPDFDictionary* catalog = Doc().Catalog();
  TPDFDictionary* dict = catalog != nullptr ? catalog->GetDictionary("AcroForm") : nullptr;
  // A replaced or removed /AcroForm drops the cache; with no dictionary the result is null.
  if (form != nullptr && form->Dict() != dict) form.reset();
  if (form == nullptr && dict != nullptr) form = TPDFForm::Load(Doc());
  return form.get();
}

TPDFField* TPDFEngine::FormField(int index) {
  TPDFForm* form = Form();
  return form != nullptr ? form->Field(index) : nullptr;
}

void TPDFEngine::RefreshFormAppearances(int documentId) {
  if (auto found = forms_.find(documentId); found != forms_.end() && found->second) found->second->RefreshAppearances();
}

int TPDFEngine::FormFieldCount() {
  TPDFForm* form = Form();
  return form != nullptr ? form->FieldCount() : 0;
}

int TPDFEngine::FormFieldNameTaken(std::string_view prefix) {
  TPDFForm* form = Form();
  return form != nullptr && form->NameTaken(prefix) ? 1 : 0;
}

int TPDFEngine::NewFormField(const std::string& title, int kind) {
  TPDFForm* form = Form();
  // The first field of a document without a form creates the form and gives it a font.
  if (form == nullptr) {
    if (!TPDFForm::Create(Doc()) || (form = Form()) == nullptr) return 0;
    // The form's font: the document's first font, else Helvetica (selected like any added font).
    DrawingState& d = Drawing();
    if (d.fonts.empty() && AddStandardFont(4) == 0) return 0;
    // The first font in the list becomes the form's font, whether or not it is the selected one.
    const TPDFFont& font = *d.fonts.front();
    form->AddFont(font.ResourceName(), font.FontDict);
  }
  // Only kinds 1 to 6 are accepted.
  if (kind < 1 || kind > 6) return 0;

  TPDFStructure& pool = Doc().Pool();
  TPDFDictionary* field = pool.NewDictionary();
  // Made indirect first, because its number and generation go into /Annots below.
  Doc().AddIndirect(field);
  std::string name = title;
  // Periods separate the parts of a qualified field name, so they are removed: "a.b" becomes "ab".
  std::erase(name, '.');
  // A radio field is a parent with /Kids and no widget entries; a choice field gets no /FT, /F or
  // /T here.
  if (kind != kFieldRadio) {
    field->SetValue("Type", pool.NewName("Annot"));
    field->SetValue("Subtype", pool.NewName("Widget"));
  }
  if (kind != kFieldChoice) field->SetValue("FT", pool.NewName(kind == kFieldSignature ? "Sig" : kind == kFieldText ? "Tx" : "Btn"));
  // Ff 65536 is the pushbutton flag and 32768 the radio flag; F 4 is the print flag.
  if (kind == kFieldPushButton) field->SetValue("Ff", pool.NewNumeric(65536));
  if (kind == kFieldCheckBox) field->SetValue("Ff", pool.NewNumeric(0));
  if (kind == kFieldRadio) field->SetValue("Ff", pool.NewNumeric(32768));
  if (kind != kFieldRadio && kind != kFieldChoice) field->SetValue("F", pool.NewNumeric(4));
  if (kind != kFieldChoice) field->SetValue("T", pool.NewString(ToStoredText(name)));
  if (kind == kFieldCheckBox || kind == kFieldRadio) {
    field->SetValue("AS", pool.NewName("Off"));
    field->SetValue("V", pool.NewName("Off"));
  }
  if (kind == kFieldCheckBox) {
    TPDFDictionary* states = pool.NewDictionary();
    // Check boxes get an empty appearance stream for each of the Yes and Off states.
    states->SetValue("Yes", Doc().NewReference(pool.NewStream("")));
    states->SetValue("Off", Doc().NewReference(pool.NewStream("")));
    TPDFDictionary* ap = pool.NewDictionary();
    ap->SetValue("N", states);
    field->SetValue("AP", ap);
  }
  if (kind == kFieldRadio) field->SetValue("Kids", pool.NewArray());
  // SigFlags 3 sets SignaturesExist and AppendOnly on the form.
  if (kind == kFieldSignature) form->Dict()->SetValue("SigFlags", pool.NewNumeric(3));

  const int index = form->AddField(field);
  TPDFDictionary* page = Doc().PageTree().SelectedPage();
  // Radio parents are not placed on a page, and without a selected page no field is.
  if (kind != kFieldRadio && page != nullptr) {
    // An /Annots array that another page shares (through a reference) becomes this page's own.
    TPDFObject* held = page->GetValue("Annots");
    TPDFObject* annots = page->GetValue("Annots", true);
    TPDFArray* array = annots != nullptr ? annots->AsArray() : nullptr;
    // held is the unresolved value; a reference there means the array may be shared, so its
    // entries are copied into a direct array owned by this page.
    if (array == nullptr || held->AsIndRef() != nullptr) {
      TPDFArray* own = pool.NewArray();
      for (int i = 0; array != nullptr && i < array->Count(); ++i) own->Add(array->Get(i));
      page->SetValue("Annots", own);
      array = own;
    }
    bool present = false;
    // A field already listed is not added twice.
    for (int i = 0; i < array->Count() && !present; ++i)
      if (TPDFIndRef* ref = array->Get(i)->AsIndRef()) present = ref->RefNumber == field->Number && ref->RefGeneration == field->Generation;
    if (!present) array->Add(pool.NewIndRef(field->Number, field->Generation));
    field->SetValue("P", RefTo(page));
    form->Field(index)->Page = Doc().PageTree().SelectedIndex();
  }
  // Every new field gets text size 10, which also gives the form a font if it still lacks one.
  SetFormFieldTextSize(index, 10);
  return index;
}

int TPDFEngine::SetFormFieldBounds(int index, double left, double top, double width, double height) {
  TPDFField* field = FormField(index);
  // Summing lets one test catch a NaN or infinity in any of the four values.
  if (field == nullptr || !std::isfinite(left + top + width + height)) return 0;
  field->SetRect(ToPointsX(left), ToPointsY(top), ToPointsLength(width), ToPointsLength(height));
  // Each setter marks the field changed after editing it.
  Form()->MarkChanged(*field);
  return 1;
}

int TPDFEngine::SetFormFieldAlignment(int index, int alignment) {
  TPDFField* field = FormField(index);
  if (field == nullptr || alignment < 0 || alignment > 3) return 0;
  field->Dict()->SetValue("Q", Doc().Pool().NewNumeric(alignment));
  Form()->MarkChanged(*field);
  return 1;
}

int TPDFEngine::SetFormFieldColor(int index, double red, double green, double blue) {
  TPDFField* field = FormField(index);
  if (field == nullptr || !Unit(red) || !Unit(green) || !Unit(blue)) return 0;
  TPDFForm* form = Form();
  // Starts from the effective DA, the field's own or the one it inherits, and stores the result on
  // the field itself.
  const std::string da = SetDAColor(form->EffectiveDA(*field), red, green, blue, form->FormFont());
  field->Dict()->SetValue("DA", Doc().Pool().NewString(da));
  form->MarkChanged(*field);
  return 1;
}

int TPDFEngine::SetFormFieldMKColor(int index, const char* key, double red, double green, double blue) {
  TPDFField* field = FormField(index);
  if (field == nullptr || !Unit(red) || !Unit(green) || !Unit(blue)) return 0;
  IndirectEntry(Doc(), field->Dict(), "MK")->SetValue(key, Doc().Pool().NewNumberArray({red, green, blue}));
  Form()->MarkChanged(*field);
  return 1;
}

int TPDFEngine::SetFormFieldBackgroundColor(int index, double red, double green, double blue) {
  return SetFormFieldMKColor(index, "BG", red, green, blue);
}

int TPDFEngine::SetFormFieldBorderColor(int index, double red, double green, double blue) {
  return SetFormFieldMKColor(index, "BC", red, green, blue);
}

int TPDFEngine::SetFormFieldBorderStyle(int index, int style, double width, double dashOn, double dashOff) {
  TPDFField* field = FormField(index);
  if (field == nullptr || !std::isfinite(width + dashOn + dashOff)) return 0;
  if (style < 0 || style > 4) style = 0;
  TPDFStructure& pool = Doc().Pool();
  TPDFDictionary* bs = IndirectEntry(Doc(), field->Dict(), "BS");
  bs->SetValue("Type", pool.NewName("Border"));
  bs->SetValue("W", pool.NewNumeric(ToPointsLength(width)));
  bs->SetValue("S", pool.NewName(kBorderStyles[style]));
  // A dash array is written only for style 1 (D), the dashed style.
  if (style == 1) bs->SetValue("D", pool.NewNumberArray({ToPointsLength(dashOn), ToPointsLength(dashOff)}));
  Form()->MarkChanged(*field);
  return 1;
}

int TPDFEngine::SetFormFieldTextSize(int index, double size) {
  TPDFField* field = FormField(index);
  if (field == nullptr || !std::isfinite(size) || size < 0) return 0;
  TPDFForm* form = Form();
  // A size needs a font in DA. When the form has none, standard font 4 is added to the form's
  // resources only, not to the engine's font list.
  if (form->FormFont().empty()) {
    auto helvetica = CreateStandardFont(Doc(), 4, NewResourceName("QQAPF"));
    form->AddFont(helvetica->ResourceName(), helvetica->FontDict);
  }
  const std::string da = SetDASize(form->EffectiveDA(*field), size, form->FormFont(), Doc().Pool().Precision);
  field->Dict()->SetValue("DA", Doc().Pool().NewString(da));
  form->MarkChanged(*field);
  return 1;
}

int TPDFEngine::SetFormFieldStandardFont(int index, int standardFont) {
  TPDFField* field = FormField(index);
  // Indexes kFormFontNames, so only 0 to 13 are valid.
  if (field == nullptr || standardFont < 0 || standardFont > 13) return 0;
  TPDFForm* form = Form();
  const std::string da = SetDAFont(form->EffectiveDA(*field), kFormFontNames[standardFont]);
  field->Dict()->SetValue("DA", Doc().Pool().NewString(da));
  form->MarkChanged(*field);
  return 1;
}

int TPDFEngine::SetFormFieldRotation(int index, int angle) {
  TPDFField* field = FormField(index);
  if (field == nullptr || angle % 90 != 0) return 0;
  // Angles are normalised to 0 to 359: -90 becomes 270 and 450 becomes 90.
  IndirectEntry(Doc(), field->Dict(), "MK")->SetValue("R", Doc().Pool().NewNumeric(((angle % 360) + 360) % 360));
  Form()->MarkChanged(*field);
  return 1;
}

int TPDFEngine::SetFormFieldReadOnly(int index, int flag) {
  TPDFField* field = FormField(index);
  if (field == nullptr) return 0;
  // Bit 1 of Ff is the read-only flag; other bits are kept, so 65537 with flag 0 becomes 65536.
  const std::int64_t ff = field->Dict()->GetInteger("Ff", 0);
  field->Dict()->SetValue("Ff", Doc().Pool().NewNumeric(static_cast<double>(flag != 0 ? (ff | 1) : (ff & ~std::int64_t{1}))));
  Form()->MarkChanged(*field);
  return 1;
}

}  // namespace veltrane::pdf
