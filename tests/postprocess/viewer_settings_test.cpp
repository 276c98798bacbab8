/*
 * Tests the viewer-settings step. Each test adds pages to an engine, applies the options, saves
 * through a helper, and reads back the catalog's OpenAction, PageMode and ViewerPreferences as
 * text. Other checks cover the zoom value derived from the zoom index, both in ViewerOptions and
 * in the program settings object: it is set by the first application and kept by later ones. A
 * last test checks the fixed table from index to zoom.
 */
#include "postprocess/viewer_settings.h"

#include <gtest/gtest.h>

#include "pdf/content/engine.h"
#include "settings/merge_setting.h"
#include "tests/support/saved_pdf.h"

namespace veltrane::postprocess {
namespace {

struct Applied {
  std::string openAction, pageMode, prefs;
};

Applied Apply(ViewerOptions& options, int extraPages = 2) {
  pdf::TPDFEngine engine;
  // The added pages are 842 points high, unlike page 1, whose top is at 792; this lets the tests
  // tell which page the open action targets.
  engine.NewPages2(extraPages, 595, 842);
  ApplyViewerSettings(engine, options);
  testing::TempFolder folder;
  testing::Saved saved(engine, folder);
  EXPECT_TRUE(saved.ok());
  return {saved.Catalog("OpenAction"), saved.Catalog("PageMode"),
          saved.Catalog("ViewerPreferences")};
}

TEST(ViewerSettings, DefaultsOpenPageOneAtTheViewersZoom) {
  ViewerOptions o;
  const Applied a = Apply(o);
  EXPECT_NE(a.openAction.find("/S /GoTo"), std::string::npos) << a.openAction;
  // Page 1 of the new document is object 2; its top edge is at 792.
  EXPECT_NE(a.openAction.find("/D [ 2 0 R /XYZ 0 792 0 ]"), std::string::npos) << a.openAction;
  EXPECT_EQ(a.pageMode, "/UseNone");
  EXPECT_EQ(a.prefs,
            "<< /HideToolbar false /HideMenubar false /HideWindowUI false /FitWindow false "
            "/CenterWindow false >>");
  // The default zoom index derives 0, the same as ZoomForIndex(0).
  EXPECT_EQ(o.olOpenZoomValue, 0);
}

TEST(ViewerSettings, OpenPageIsCutToTheDocumentAndZoomIsDerivedOnce) {
  ViewerOptions o;
  o.olOpenPage = 10;
  o.olOpenZoom = 2;  // "Fit Width"
  const Applied a = Apply(o);
  EXPECT_EQ(o.olOpenZoomValue, -2);
  // Page 10 is cut to the document's last page, one of the added 842-point pages, hence FitH 842.
  EXPECT_NE(a.openAction.find("/FitH 842"), std::string::npos) << a.openAction;
  o.olOpenZoom = 7;  // a later change does not reach this run's documents
  Apply(o);
  // The second Apply keeps -2 even though the index is now 7.
  EXPECT_EQ(o.olOpenZoomValue, -2);
}

TEST(ViewerSettings, FullScreenKeepsThePanelForLater) {
  ViewerOptions o;
  o.olFullScreen = true;
  o.olPageMode = 1;
  o.olHidetoolbar = true;
  const Applied a = Apply(o);
  EXPECT_EQ(a.pageMode, "/FullScreen");
  // Page mode 1 is written as UseOutlines under NonFullScreenPageMode, while PageMode itself
  // becomes FullScreen.
  EXPECT_NE(a.prefs.find("/NonFullScreenPageMode /UseOutlines"), std::string::npos) << a.prefs;
  EXPECT_NE(a.prefs.find("/HideToolbar true"), std::string::npos) << a.prefs;
}

TEST(ViewerSettings, ProgramSettingsKeepTheDerivedZoom) {
  settings::TMergeSetting s;
  s.AutoLoad = false;  // nothing reaches the registry
  s.olOpenZoom = 1;    // "Fit Page"
  s.olOpenPage = 2;
  s.olCenterWindow = true;
  pdf::TPDFEngine engine;
  engine.NewPages2(2, 595, 842);
  ApplyViewerSettings(engine, s);
  // Index 1 derives -1, which the open action writes as /Fit.
  EXPECT_EQ(s.olOpenZoomValue, -1);
  testing::TempFolder folder;
  testing::Saved saved(engine, folder);
  ASSERT_TRUE(saved.ok());
  EXPECT_NE(saved.Catalog("OpenAction").find("/Fit ]"), std::string::npos) << saved.Catalog("OpenAction");
  EXPECT_NE(saved.Catalog("ViewerPreferences").find("/CenterWindow true"), std::string::npos);
}

TEST(ViewerSettings, ZoomTable) {
  const int expected[] = {0, -1, -2, 1600, 800, 400, 200, 150, 100, 75, 50, 25};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(ZoomForIndex(i), expected[i]);
  // Indexes outside 0 to 11, above or below, give 0.
  EXPECT_EQ(ZoomForIndex(12), 0);
  EXPECT_EQ(ZoomForIndex(-1), 0);
}

}  // namespace
}  // namespace veltrane::postprocess
