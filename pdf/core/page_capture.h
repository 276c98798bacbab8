#pragma once
// Turning a page into a form XObject (capturing it), so that it can be drawn,
// scaled or turned on any page of the same document.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/core/capture_geometry.h"

namespace veltrane::pdf {

class TPDFDocument;
class TPDFIndRef;

struct TPDFCapturedPage {
  TPDFIndRef* form = nullptr;  // the form XObject
  std::string name;            // resource name, "QQAPXO" + 8 hex digits
  CapturedBox box;             // size (exchanged for quarter turns) and lower-left corner
};

// Resource name of a capture: "QQAPXO" and the first 8 hexadecimal digits
// of the MD5 digest of `seed` (time, a random byte, counter, document).
std::string CapturedPageName(std::string_view seed);

// Captures the selected page: its content (all content streams, decoded and
// joined) becomes a new deflated form XObject with the page's resources,
// box and rotation; the page's content is emptied. Option 1 captures the
// crop box, anything else the media box. nullptr without a usable box.
// The page stays in the tree; the caller unlinks it.
std::unique_ptr<TPDFCapturedPage> CapturePage(TPDFDocument& doc, int options, std::string name);

// Captures pages 1..count in page order, each as CapturePage does, and then
// takes them all out of the page tree in one pass (one walk of the tree
// instead of one per page). `nextName` names each capture. A page that gives
// no form leaves the tree too (its content is taken either way) and has
// nullptr in the result. At least one page must stay: count below the page
// count, else nothing happens. Page 1 is selected afterwards.
std::vector<std::unique_ptr<TPDFCapturedPage>> CaptureLeadingPages(TPDFDocument& doc, int count, int options,
                                                                   const std::function<std::string()>& nextName);

}  // namespace veltrane::pdf
