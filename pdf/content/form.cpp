/*
 * Wraps the catalog's AcroForm dictionary. The constructor runs Repair first, which guarantees a
 * /Fields array, an indirect /DR and a /Font dictionary inside it, so later members use
 * fieldArray_ and resources_ without checks. fields_ mirrors the dictionary entries of /Fields,
 * and AddField keeps both in step. MarkChanged queues a field once. RefreshAppearances then
 * redraws or removes the queued appearances through TFormAppearanceStreams, and only afterwards
 * clears the Changed flags, which that class reads while the refresh runs.
 */
#include "pdf/content/form.h"

#include <algorithm>
#include <unordered_set>

#include "pdf/content/form_appearance.h"
#include "pdf/content/form_appearance_streams.h"
#include "pdf/content/pdf_text.h"

namespace veltrane::pdf {

std::unique_ptr<TPDFForm> TPDFForm::Load(TPDFDocument& document) {
  TPDFDictionary* dict = document.Catalog() != nullptr ? document.Catalog()->GetDictionary("AcroForm") : nullptr;
  if (dict == nullptr) return nullptr;
  return std::make_unique<TPDFForm>(document, dict);
}

bool TPDFForm::Create(TPDFDocument& document) {
  TPDFDictionary* catalog = document.Catalog();
  if (catalog == nullptr || catalog->GetDictionary("AcroForm") != nullptr) return false;
  // A /AcroForm entry that exists but is not a dictionary is overwritten, with a warning.
  if (catalog->GetValue("AcroForm") != nullptr) document.Warn("form: /AcroForm was not a dictionary; a new form was made");
  TPDFStructure& pool = document.Pool();
  TPDFDictionary* form = pool.NewDictionary();
  form->SetValue("Fields", pool.NewArray());
  catalog->SetValue("AcroForm", document.NewReference(form));
  return true;
}

TPDFForm::TPDFForm(TPDFDocument& document, TPDFDictionary* dict) : document_(document), dict_(dict) {
  Repair();
  fields_.reserve(static_cast<size_t>(fieldArray_->Count()));
  // Items of /Fields that are not dictionaries get no TPDFField, so Field(i) counts dictionary
  // entries only.
  for (int i = 0; i < fieldArray_->Count(); ++i) {
    TPDFObject* item = fieldArray_->GetResolved(i);
    if (TPDFDictionary* field = item != nullptr ? item->AsDictionary() : nullptr)
      fields_.push_back(std::make_unique<TPDFField>(field));
  }
}

void TPDFForm::Repair() {
  TPDFStructure& pool = document_.Pool();
  TPDFObject* fields = dict_->GetValue("Fields", true);
  fieldArray_ = fields != nullptr ? fields->AsArray() : nullptr;
  if (fieldArray_ == nullptr) {
    fieldArray_ = pool.NewArray();
    // A single field where the list belongs is kept as the list's only item.
    TPDFObject* held = dict_->GetValue("Fields");
    // held is read without the second argument, so the list takes the entry as it stood in
    // /AcroForm rather than the object found through it.
    if (fields != nullptr && fields->AsDictionary() != nullptr) fieldArray_->Add(held);
    if (fields != nullptr) document_.Warn("form: /Fields was not an array; a new list was made");
    dict_->SetValue("Fields", fieldArray_);
  }
  TPDFObject* dr = dict_->GetValue("DR", true);
  resources_ = dr != nullptr ? dr->AsDictionary() : nullptr;
  if (resources_ == nullptr) {
    if (dr != nullptr) document_.Warn("form: /DR was not a dictionary; new resources were made");
    resources_ = pool.NewDictionary();
  }
  // Every field's appearance names the resources: one indirect dictionary, written once.
  if (!resources_->Indirect) dict_->SetValue("DR", document_.NewReference(resources_));
  TPDFObject* fonts = resources_->GetValue("Font", true);
  if (fonts == nullptr || fonts->AsDictionary() == nullptr) {
    if (fonts != nullptr) document_.Warn("form: /DR /Font was not a dictionary; it was replaced");
    resources_->SetValue("Font", pool.NewDictionary());
  }
}

TPDFField* TPDFForm::Field(int index) const {
  if (index < 1 || index > FieldCount()) return nullptr;
  return fields_[static_cast<size_t>(index - 1)].get();
}

int TPDFForm::AddField(TPDFDictionary* dict) {
  fieldArray_->Add(document_.NewReference(dict));
  fields_.push_back(std::make_unique<TPDFField>(dict));
  return FieldCount();
}

std::string TPDFForm::FormFont() const {
  TPDFDictionary* fonts = resources_->GetDictionary("Font");
  // Only the key at position 0 is returned; with several fonts, the others are never chosen here.
  if (fonts == nullptr || fonts->EntryCount() == 0) return "";
  return fonts->EntryAt(0).first->Value;
}

void TPDFForm::AddFont(std::string_view name, TPDFDictionary* font) {
  // A direct font is ignored, because the entry is an indirect reference built from the font's
  // object number and generation.
  if (font == nullptr || !font->Indirect) return;
  TPDFStructure& pool = document_.Pool();
  resources_->GetDictionary("Font")->SetValue(name, pool.NewIndRef(font->Number, font->Generation));
  if (dict_->GetValue("DA", true) == nullptr)
    dict_->SetValue("DA", pool.NewString("/" + std::string(name) + " 0 Tf 0 0 0 rg"));
}

bool TPDFForm::NameTaken(std::string_view prefix) const {
  // Full names through /Kids, depth-first; each dictionary once, however the tree is tangled.
  struct Node {
    TPDFDictionary* dict;
    std::string name;
    int depth;
  };
  std::unordered_set<const TPDFDictionary*> visited;
  std::vector<Node> stack;
  // Roots are pushed in reverse so the first entry of /Fields is popped first, giving a preorder
  // walk in list order.
  for (int i = fieldArray_->Count() - 1; i >= 0; --i) {
    TPDFObject* item = fieldArray_->GetResolved(i);
    if (TPDFDictionary* d = item != nullptr ? item->AsDictionary() : nullptr) stack.push_back({d, "", 0});
  }
  while (!stack.empty()) {
    Node node = std::move(stack.back());
    stack.pop_back();
    // A dictionary reached twice, through a loop or a shared kid, is named only by the first path
    // that reaches it.
    if (!visited.insert(node.dict).second) continue;
    std::string name = node.name;
    if (TPDFObject* t = node.dict->GetValue("T", true); t != nullptr && t->AsString() != nullptr)
      name = (name.empty() ? "" : name + ".") + PDFTextToUtf8(t->AsString()->Value);
    if (name.starts_with(prefix)) return true;
    TPDFArray* kids = node.dict->GetArray("Kids");
    // Kids below kMaxFieldDepth levels are not searched, even if their names would match.
    if (kids == nullptr || node.depth >= kMaxFieldDepth) continue;
    for (int i = kids->Count() - 1; i >= 0; --i) {
      TPDFObject* kid = kids->GetResolved(i);
      if (TPDFDictionary* d = kid != nullptr ? kid->AsDictionary() : nullptr) stack.push_back({d, name, node.depth + 1});
    }
  }
  return false;
}

std::string TPDFForm::EffectiveDA(TPDFField& field) const {
  TPDFObject* da = InheritedFieldValue(field.Dict(), "DA");
  // The form's DA is the fallback only when neither the field nor any ancestor has a non-null DA.
  if (da == nullptr) da = dict_->GetValue("DA", true);
  return da != nullptr && da->AsString() != nullptr ? da->AsString()->Value : "";
}

void TPDFForm::MarkChanged(TPDFField& field) {
  // The flag keeps a field from entering changed_ twice.
  if (field.Changed) return;
  field.Changed = true;
  changed_.push_back(&field);
}

void TPDFForm::RefreshAppearances() {
  if (changed_.empty()) return;
  TPDFStructure& pool = document_.Pool();
  if (dict_->GetValue("NeedAppearances") == nullptr) dict_->SetValue("NeedAppearances", pool.NewBoolean(false));
  TPDFObject* need = dict_->GetValue("NeedAppearances", true);
  // Anything other than a boolean true counts as false, so the streams get drawn.
  const bool viewer_draws = need != nullptr && need->AsBoolean() != nullptr && need->AsBoolean()->Value;
  TFormAppearanceStreams streams(document_, *this);
  for (TPDFField* field : changed_) {
    // Fields for which DrawFieldAppearance gives nullopt (other kinds, or no positive size) keep
    // whatever appearance they had.
    if (viewer_draws) RemoveAppearances(field->Dict());
    else if (auto appearance = DrawFieldAppearance(*this, *field, pool.Precision)) streams.Assign(*field, *appearance);
  }
  // Only now: until every field is drawn, the flags tell the refreshed fields from the others.
  for (TPDFField* field : changed_) field->Changed = false;
  changed_.clear();
}

}  // namespace veltrane::pdf
