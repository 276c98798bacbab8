#include "pdf/core/page_capture.h"

#include "pdf/core/document.h"
#include "pdf/core/md5.h"

namespace veltrane::pdf {
namespace {

// The page's content, every stream decoded and joined, and then emptied.
std::string TakeContent(TPDFDictionary* page) {
  std::string content;
  TPDFObject* contents = page->GetValue("Contents", true);
  auto take = [&](TPDFObject* object) {
    TPDFStream* stream = object ? object->AsStream() : nullptr;
    if (!stream) return;
    if (!content.empty() && content.back() != '\n') content += '\n';
    content += stream->Decoded();
    stream->SetContent("", false);
  };
  if (contents && contents->AsArray()) {
    for (int i = 0; i < contents->AsArray()->Count(); ++i) take(contents->AsArray()->GetResolved(i));
  } else {
    take(contents);
  }
  return content;
}

bool IsFourNumbers(TPDFArray* box) {
  if (!box || box->Count() != 4) return false;
  for (int i = 0; i < 4; ++i) {
    TPDFObject* item = box->GetResolved(i);
    if (!item || !item->AsNumeric()) return false;
  }
  return true;
}

}  // namespace

std::string CapturedPageName(std::string_view seed) { return "QQAPXO" + Md5Hex(seed).substr(0, 8); }

std::unique_ptr<TPDFCapturedPage> CapturePage(TPDFDocument& doc, int options, std::string name) {
  TPDFPageTree& tree = doc.PageTree();
  TPDFDictionary* page = tree.SelectedPage();
  if (!page) return nullptr;
  tree.MaterialiseInherited();
  TPDFArray* box = nullptr;
  if (options == 1) box = page->GetArray("CropBox");
  if (!box) box = page->GetArray("MediaBox");
  const int rotation = NormaliseRotation(static_cast<int>(page->GetInteger("Rotate", 0)));

  TPDFStructure& pool = doc.Pool();
  TPDFStream* form = pool.NewStream("");
  form->SetContent(TakeContent(page), true);
  TPDFIndRef* reference = doc.NewReference(form);
  if (!IsFourNumbers(box)) return nullptr;

  double v[4];
  for (int i = 0; i < 4; ++i) v[i] = box->GetResolved(i)->AsNumeric()->Value;
  const double left = std::min(v[0], v[2]), right = std::max(v[0], v[2]);
  const double bottom = std::min(v[1], v[3]), top = std::max(v[1], v[3]);

  TPDFDictionary* dict = form->Dict();
  dict->Unlink("Filter");  // written again below, in its place among the form's entries
  if (auto matrix = CaptureFormMatrix(rotation, left, bottom, right, top)) {
    dict->SetValue("Matrix", pool.NewNumberArray({matrix->a, matrix->b, matrix->c, matrix->d, matrix->e, matrix->f}));
  }
  dict->SetValue("Type", pool.NewName("XObject"));
  dict->SetValue("Subtype", pool.NewName("Form"));
  dict->SetValue("FormType", pool.NewNumeric(1));
  dict->SetValue("BBox", pool.ParseObject(box->ToPDF()));
  if (TPDFObject* resources = page->GetValue("Resources")) {
    dict->SetValue("Resources", resources);
  } else {
    TPDFDictionary* fresh = pool.NewDictionary();
    fresh->SetValue("ProcSet", pool.ParseObject("[ /PDF /Text /ImageB /ImageC /ImageI ]"));
    dict->SetValue("Resources", fresh);
  }
  TPDFArray* filters = pool.NewArray();
  filters->Add(pool.NewName("FlateDecode"));
  dict->SetValue("Filter", filters);
  if (TPDFObject* group = page->GetValue("Group")) dict->SetValue("Group", pool.ParseObject(group->ToPDF()));

  auto captured = std::make_unique<TPDFCapturedPage>();
  captured->form = reference;
  captured->name = std::move(name);
  captured->box = CapturedBoxFor(rotation, left, bottom, right, top);
  return captured;
}

}  // namespace veltrane::pdf
