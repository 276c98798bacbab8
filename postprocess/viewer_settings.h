#pragma once
// Open action, page mode and viewer preferences of an output document.
//   ViewerOptions o;  o.olOpenPage = 2;  o.olOpenZoom = 2;   // "Fit Width"
//   ApplyViewerSettings(engine, o);      // opens page 2 fitted to the width

#include <array>
#include <climits>

namespace veltrane::pdf {
class TPDFEngine;
}
namespace veltrane::settings {
class TMergeSetting;
}

namespace veltrane::postprocess {

struct ZoomChoice {
  const char* name;  // built-in name; the language file may replace it
  int zoom;          // engine zoom: 0 viewer default, -1 fit page, -2 fit width, else percent
};

inline constexpr std::array<ZoomChoice, 12> kZoomTable = {{{"Default", 0},
                                                           {"Fit Page", -1},
                                                           {"Fit Width", -2},
                                                           {"1600%", 1600},
                                                           {"800%", 800},
                                                           {"400%", 400},
                                                           {"200%", 200},
                                                           {"150%", 150},
                                                           {"100%", 100},
                                                           {"75%", 75},
                                                           {"50%", 50},
                                                           {"25%", 25}}};

inline constexpr int kZoomNotDerived = INT_MAX;

// The zoom of a table index; indices outside the table give the viewer's default (0).
int ZoomForIndex(int olOpenZoom);

// The viewer options of the settings, under their setting names.
struct ViewerOptions {
  bool olHidetoolbar = false;
  bool olHidemenubar = false;
  bool olHideWindowUI = false;
  bool olFitWindowToPage = false;
  bool olCenterWindow = false;
  bool olFullScreen = false;
  int olPageMode = 0;  // 0 page only, 1 bookmark panel, 2 thumbnail panel
  int olOpenPage = 1;
  int olOpenZoom = 0;  // index into kZoomTable
  int olOpenZoomValue = kZoomNotDerived;
};

// Derives olOpenZoomValue from olOpenZoom when it has not been derived yet, then applies open
// action, preferences and page mode. Values the engine refuses are left as they were.
void ApplyViewerSettings(pdf::TPDFEngine& engine, ViewerOptions& options);
// The same from the program's settings; the derived zoom stays in them for later documents.
void ApplyViewerSettings(pdf::TPDFEngine& engine, settings::TMergeSetting& settings);

}  // namespace veltrane::postprocess
