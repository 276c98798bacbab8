#pragma once
// Deleting pages from a document and unlinking a single page.

#include <functional>

namespace veltrane::pdf {

class TPDFDocument;

// Called with a page number before that page's content is emptied; the
// content layer combines the page's layers into its first content stream.
using CombinePageLayers = std::function<void(int page)>;

// Deletes `count` pages from `first` (1-based). Never deletes the last
// remaining page. Resources used only by deleted pages are shrunk; the page
// dictionaries stay in the object table, unreferenced. Returns the new page
// count when it fell by exactly the number deleted, else 0. Page 1 is
// selected afterwards.
int DeletePages(TPDFDocument& doc, int first, int count, const CombinePageLayers& combine = {});

// Unlinks the selected page from its parent's /Kids and lowers every /Count
// up to the root. False when no page is selected or it cannot be found.
bool RemoveSelectedPage(TPDFDocument& doc);

}  // namespace veltrane::pdf
