#pragma once
// TPDFForm: a document's interactive form, over the catalog's AcroForm dictionary. Existing forms
// are kept: new fields join their /Fields, and a /Fields or /DR that is missing or unusable is
// rebuilt (with a warning) rather than refused. Field appearances are rebuilt once per changed
// field, just before the document is written, however many setters touched the field; fields
// that look alike share one stream. With the form's NeedAppearances true their appearances are
// removed instead (the viewer draws them); a form without the entry gets NeedAppearances false.
//
//   auto form = TPDFForm::Load(doc);                 // nullptr: the catalog has no form
//   int index = form->AddField(fieldDict);           // 1-based
//   form->Field(index)->Changed ... form->MarkChanged(*form->Field(index));
//   form->RefreshAppearances();                      // before saving

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/content/form_field.h"
#include "pdf/core/document.h"

namespace veltrane::pdf {

class TPDFForm {
 public:
  // The form of the catalog's AcroForm dictionary, repaired where needed; nullptr when the
  // catalog has none (or its entry is not a dictionary).
  static std::unique_ptr<TPDFForm> Load(TPDFDocument& document);
  // Gives a catalog without a usable AcroForm a new indirect AcroForm << /Fields [ ] >>; false
  // when the catalog already has a form dictionary.
  static bool Create(TPDFDocument& document);

  TPDFForm(TPDFDocument& document, TPDFDictionary* dict);
  TPDFDictionary* Dict() const { return dict_; }
  // /DR, an indirect dictionary holding a /Font dictionary.
  TPDFDictionary* Resources() const { return resources_; }

  int FieldCount() const { return static_cast<int>(fields_.size()); }
  // Field 1..FieldCount, nullptr outside.
  TPDFField* Field(int index) const;
  // Appends an indirect field dictionary to the field list and to /Fields; its index.
  int AddField(TPDFDictionary* dict);

  // The first font of /DR /Font, empty when there is none.
  std::string FormFont() const;
  // Enters an indirect font under `name` in /DR /Font; gives the form a DA when it has none.
  void AddFont(std::string_view name, TPDFDictionary* font);

  // True when some field's full name ("parent.child") begins with `prefix`.
  bool NameTaken(std::string_view prefix) const;

  // The field's DA: its own, an ancestor's, else the form's.
  std::string EffectiveDA(TPDFField& field) const;

  void MarkChanged(TPDFField& field);
  void RefreshAppearances();

 private:
  void Repair();

  TPDFDocument& document_;
  TPDFDictionary* dict_;
  TPDFArray* fieldArray_ = nullptr;
  TPDFDictionary* resources_ = nullptr;
  std::vector<std::unique_ptr<TPDFField>> fields_;
  std::vector<TPDFField*> changed_;
};

}  // namespace veltrane::pdf
