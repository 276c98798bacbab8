/*
 * Writes the open page, zoom, viewer preferences and page mode into the engine's document. The
 * values come from either the dialog's ViewerOptions or the merge settings, through one template.
 * The zoom is derived from the zoom index only while it still holds kZoomNotDerived, and the
 * derived value is written back into the object passed in.
 */
#include "postprocess/viewer_settings.h"

#include <cstdint>
#include <limits>

#include "pdf/content/engine.h"
#include "settings/merge_setting.h"

namespace veltrane::postprocess {

int ZoomForIndex(int olOpenZoom) {
  // An index outside the table gives zoom 0.
  if (olOpenZoom < 0 || olOpenZoom >= static_cast<int>(kZoomTable.size())) return 0;
  return kZoomTable[static_cast<size_t>(olOpenZoom)].zoom;
}

namespace {

// The options and the settings name their members alike, so one body serves both.
static_assert(kZoomNotDerived == std::numeric_limits<std::int32_t>::max());
template <class Options>
void Apply(pdf::TPDFEngine& engine, Options& o) {
  // Writing the value back means later calls with the same object reuse it instead of deriving it
  // again.
  if (o.olOpenZoomValue == kZoomNotDerived) o.olOpenZoomValue = ZoomForIndex(o.olOpenZoom);
  const int pages = engine.PageCount();
  // The open page is capped at the page count: olOpenPage 12 in a 5-page document opens page 5.
  const int openPage = pages < o.olOpenPage ? pages : o.olOpenPage;
  engine.SetOpenActionDestination(openPage, o.olOpenZoomValue);
  engine.SetViewerPreferences(1, o.olHidetoolbar ? 1 : 0);
  engine.SetViewerPreferences(2, o.olHidemenubar ? 1 : 0);
  engine.SetViewerPreferences(3, o.olHideWindowUI ? 1 : 0);
  engine.SetViewerPreferences(4, o.olFitWindowToPage ? 1 : 0);
  engine.SetViewerPreferences(5, o.olCenterWindow ? 1 : 0);
  // In full screen the page mode becomes 3, and olPageMode is passed as viewer preference 7
  // instead of as the page mode.
  if (o.olFullScreen) {
    engine.SetPageMode(3);
    engine.SetViewerPreferences(7, o.olPageMode);
  } else {
    engine.SetPageMode(o.olPageMode);
  }
}

}  // namespace

void ApplyViewerSettings(pdf::TPDFEngine& engine, ViewerOptions& options) { Apply(engine, options); }

void ApplyViewerSettings(pdf::TPDFEngine& engine, settings::TMergeSetting& settings) { Apply(engine, settings); }

}  // namespace veltrane::postprocess
