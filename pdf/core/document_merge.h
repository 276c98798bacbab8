#pragma once
// Appending the pages of one open document to another, in memory.

namespace veltrane::pdf {

class TPDFDocument;

// Appends every page of `source` to `target`. The source's objects are
// copied with new numbers above the target's highest, its form fields join
// the target's form (titles made unique), its optional content groups and
// name trees are added. `source` is changed and must be discarded afterwards.
// With `options` != 0 the target first gets a new page root above its old one.
// False when the merge cannot be made; `target` may then be partly changed.
//
// Pages brought in only to be captured and drawn leave `forms` off: their
// form fields and name trees (JavaScript included) would stay behind in the
// target as orphans that nothing shows.
struct MergeParts {
  bool forms = true;  // /AcroForm fields and the catalog's /Names trees
};
bool MergeDocumentInto(TPDFDocument& target, TPDFDocument& source, int options, const MergeParts& parts = {});

}  // namespace veltrane::pdf
