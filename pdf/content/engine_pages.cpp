// TPDFEngine: pages, page boxes, units and the origin corner.
#include <cmath>

#include "pdf/content/engine.h"

namespace veltrane::pdf {
namespace {

// User values are divided by the factor: with units 1, 10 / 0.35277… is about 28.35 points; with
// units 2, 1 / (1/72) gives 72 points.
constexpr double kPointsPerMillimetreUnit = 25.4 / 72;  // 0.3527777777777778
constexpr double kInchesPerPoint = 1.0 / 72;           // 0.013888888888888888
// This caps how many pages one NewPages2 call may add.
constexpr int kMaxNewPages = 99999;

bool UsablePageSize(double width, double height) {
  return std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0;
}

}  // namespace

int TPDFEngine::PageCount() { return Doc().PageTree().PageCount(); }

int TPDFEngine::SelectPage(int page) {
  TPDFPageTree& tree = Doc().PageTree();
  if (page < 1 || page > tree.PageCount()) return 0;
  tree.SelectPage(page);
  // Success requires that the tree actually reports this page, counted from 1, as selected
  // afterwards.
  return tree.SelectedIndex() == page ? 1 : 0;
}

int TPDFEngine::SelectedPage() { return Doc().PageTree().SelectedIndex(); }

double TPDFEngine::PageWidth() { return ToUnits(Doc().PageTree().PageWidth()); }

double TPDFEngine::PageHeight() { return ToUnits(Doc().PageTree().PageHeight()); }

int TPDFEngine::PageRotation() { return Doc().PageTree().PageRotation(); }

double TPDFEngine::GetPageBox(int boxType, int dimension) {
  if (boxType < 1 || boxType > 5 || dimension < 0 || dimension > 5) return 0;
  double value = ToUnits(Doc().PageTree().PageBox(boxType, dimension));
  const int o = selected_->origin;
  // Dimensions 0 and 4 are mirrored against the page width for origins 2 and 3. Dimensions 1 and 5
  // are mirrored against the height for origins 1 and 2, e.g. 72 on a 792-point page becomes 720.
  // Dimensions 2 and 3 are never mirrored.
  if ((dimension == 0 || dimension == 4) && (o == 2 || o == 3)) value = PageWidth() - value;
  if ((dimension == 1 || dimension == 5) && (o == 1 || o == 2)) value = PageHeight() - value;
  return value;
}

int TPDFEngine::SetPageDimensions(double width, double height) {
  const double w = ToPointsLength(width);
  const double h = ToPointsLength(height);
  if (!UsablePageSize(w, h)) return 0;
  TPDFPageTree& tree = Doc().PageTree();
  const double oldWidth = tree.PageWidth();
  const double oldHeight = tree.PageHeight();
  tree.SetPageWidth(w);
  tree.SetPageHeight(h);
  // The size counts as set only if the tree kept both values exactly; otherwise the old size is
  // restored.
  if (tree.PageWidth() == w && tree.PageHeight() == h) return 1;
  tree.SetPageWidth(oldWidth);
  tree.SetPageHeight(oldHeight);
  return 0;
}

int TPDFEngine::NewPages(int count) {
  TPDFPageTree& tree = Doc().PageTree();
  return NewPages2(count, tree.PageWidth(), tree.PageHeight());
}

int TPDFEngine::NewPages2(int count, double width, double height) {
  // Width and height are handed to InsertPages without unit conversion; NewPages passes the tree's
  // own sizes.
  if (count < 1 || count > kMaxNewPages || !UsablePageSize(width, height)) return 0;
  TPDFPageTree& tree = Doc().PageTree();
  const int before = tree.PageCount();
  tree.InsertPages(before + 1, count, width, height);
  const int after = tree.PageCount();
  // Pages are added after the last one. The result is the new page count, or 0 if the tree did not
  // grow by exactly `count`.
  return after == before + count ? after : 0;
}

void TPDFEngine::IndexPages() { Doc().PageTree().IndexPages(); }

int TPDFEngine::SetMeasurementUnits(int units) {
  // Any value other than 1 or 2 selects factor 1, and the call always returns 1.
  selected_->unitFactor = units == 1 ? kPointsPerMillimetreUnit : units == 2 ? kInchesPerPoint : 1.0;
  return 1;
}

int TPDFEngine::SetOrigin(int origin) {
  // An origin outside 0..3 falls back to 0.
  selected_->origin = origin >= 0 && origin <= 3 ? origin : 0;
  return 1;
}

int TPDFEngine::GetOrigin() const { return selected_->origin; }

double TPDFEngine::ToPointsX(double x) {
  const double v = x / selected_->unitFactor;
  const int o = selected_->origin;
  // With origin 2 on a 612-point-wide page, x of 100 points becomes 512.
  return (o == 2 || o == 3) ? Doc().PageTree().PageWidth() - v : v;
}

double TPDFEngine::ToPointsY(double y) {
  const double v = y / selected_->unitFactor;
  const int o = selected_->origin;
  return (o == 1 || o == 2) ? Doc().PageTree().PageHeight() - v : v;
}

}  // namespace veltrane::pdf
