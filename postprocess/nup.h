#pragma once
// Several pages per sheet: every page of the engine's selected document is
// captured and drawn at its own size onto new, larger sheets.

namespace veltrane::pdf {
class TPDFEngine;
}

namespace veltrane::postprocess {

struct NupSettings {
  int pages_per_sheet = 1;  // 1 (or less) leaves the document as it is
  bool across = true;       // fill rows first; otherwise columns first
  double gutter_x = 0, gutter_y = 0;                                   // inches
  double margin_left = 0, margin_top = 0, margin_right = 0, margin_bottom = 0;  // inches
};

// Lays out the selected document, which must use points. Pages that cannot
// be captured leave their cell empty.
void LayoutPages(pdf::TPDFEngine& engine, const NupSettings& settings);

}  // namespace veltrane::postprocess
