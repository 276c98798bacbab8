#include "postprocess/viewer_settings.h"

#include "pdf/content/engine.h"
#include "settings/merge_setting.h"

namespace veltrane::postprocess {

int ZoomForIndex(int olOpenZoom) {
  if (olOpenZoom < 0 || olOpenZoom >= static_cast<int>(kZoomTable.size())) return 0;
  return kZoomTable[static_cast<size_t>(olOpenZoom)].zoom;
}

void ApplyViewerSettings(pdf::TPDFEngine& engine, ViewerOptions& o) {
  if (o.olOpenZoomValue == kZoomNotDerived) o.olOpenZoomValue = ZoomForIndex(o.olOpenZoom);
  const int pages = engine.PageCount();
  const int openPage = pages < o.olOpenPage ? pages : o.olOpenPage;
  engine.SetOpenActionDestination(openPage, o.olOpenZoomValue);
  engine.SetViewerPreferences(1, o.olHidetoolbar ? 1 : 0);
  engine.SetViewerPreferences(2, o.olHidemenubar ? 1 : 0);
  engine.SetViewerPreferences(3, o.olHideWindowUI ? 1 : 0);
  engine.SetViewerPreferences(4, o.olFitWindowToPage ? 1 : 0);
  engine.SetViewerPreferences(5, o.olCenterWindow ? 1 : 0);
  if (o.olFullScreen) {
    engine.SetPageMode(3);
    engine.SetViewerPreferences(7, o.olPageMode);
  } else {
    engine.SetPageMode(o.olPageMode);
  }
}

void ApplyViewerSettings(pdf::TPDFEngine& engine, settings::TMergeSetting& s) {
  ViewerOptions o;
  o.olHidetoolbar = s.olHidetoolbar;
  o.olHidemenubar = s.olHidemenubar;
  o.olHideWindowUI = s.olHideWindowUI;
  o.olFitWindowToPage = s.olFitWindowToPage;
  o.olCenterWindow = s.olCenterWindow;
  o.olFullScreen = s.olFullScreen;
  o.olPageMode = s.olPageMode;
  o.olOpenPage = s.olOpenPage;
  o.olOpenZoom = s.olOpenZoom;
  o.olOpenZoomValue = s.olOpenZoomValue;
  ApplyViewerSettings(engine, o);
  s.olOpenZoomValue = o.olOpenZoomValue;
}

}  // namespace veltrane::postprocess
