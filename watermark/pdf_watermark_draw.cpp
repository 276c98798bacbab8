// PdfWatermark::Draw: bringing the watermark file's pages in as forms, then the page loop.
#include <algorithm>
#include <sstream>
#include <unordered_set>

#include "pdf/content/engine.h"
#include "watermark/base64.h"
#include "watermark/layer_style.h"
#include "watermark/page_selection.h"
#include "watermark/pdf_watermark.h"
#include "watermark/placement.h"

namespace veltrane::watermark {
namespace {

// Loads the watermark file as a second document of the engine and keeps its pages `kept`. The
// document's ID, or 0 (with nothing left behind) when it cannot be used; `problem` says why.
int LoadWatermarkFile(pdf::TPDFEngine& engine, const PdfWatermark& w, std::vector<int>& kept, std::string& problem) {
  const int target = engine.SelectedDocument();
  const std::optional<std::string> bytes = DecodeBase64(w.pdfsteam);
  if (!bytes) {
    problem = "its PDF data is not Base64";
    return 0;
  }
  std::istringstream in(*bytes);
  if (engine.LoadFromStream(in) != 1) {
    problem = "its PDF file cannot be read";
    return 0;
  }
  const int source = engine.SelectedDocument();
  const auto refuse = [&](std::string why) {
    problem = std::move(why);
    engine.RemoveDocument(source);
    engine.SelectDocument(target);
    return 0;
  };
  // Only a file anybody may open: its pages would otherwise leave their protection behind.
  if (engine.Encrypted() != 0) {
    const int opened = engine.SetPassword("");
    if ((opened != 1 && opened != 2 && opened != 5) || engine.Unencrypt() != 1)
      return refuse("its PDF file is encrypted with a password");
  }
  const int s = engine.PageCount();
  if (w.allpage) {
    kept.resize(static_cast<size_t>(s));
    for (int p = 1; p <= s; ++p) kept[static_cast<size_t>(p - 1)] = p;
  } else {
    if (w.PageRange.empty()) return refuse("no pages of its PDF file are named");
    kept = ParseKeptPages(w.PageRange, s);
  }
  std::unordered_set<int> seen;
  for (int p : kept)
    if (p > s || !seen.insert(p).second)
      return refuse("its page range \"" + w.PageRange + "\" names page " + std::to_string(p) + (p > s ? " of " : " twice of ") +
                    std::to_string(s));
  if (kept.empty()) return refuse("its page range \"" + w.PageRange + "\" names no page");
  // The pages left out go before the merge, runs from the last one so the numbers ahead stay.
  std::vector<bool> keep(static_cast<size_t>(s) + 1, false);
  for (int p : kept) keep[static_cast<size_t>(p)] = true;
  for (int p = s; p >= 1;) {
    if (keep[static_cast<size_t>(p)]) {
      --p;
      continue;
    }
    int first = p;
    while (first > 1 && !keep[static_cast<size_t>(first - 1)]) --first;
    engine.DeletePages(first, p - first + 1);
    p = first - 1;
  }
  if (engine.PageCount() != static_cast<int>(kept.size())) return refuse("its pages cannot be picked");
  engine.SelectDocument(target);
  return source;
}

// Brings the watermark file's pages into the selected document and captures each once; their
// IDs in page order. Empty, with every appended page taken out again, when that fails.
std::vector<int> CaptureWatermarkPages(pdf::TPDFEngine& engine, int source, int count) {
  const int target = engine.SelectedDocument();
  const int t = engine.PageCount();
  const auto take_out_appended = [&] {
    if (engine.PageCount() > t) engine.DeletePages(t + 1, engine.PageCount() - t);
  };
  if (engine.AppendPagesToDraw(source) != 1) {
    engine.RemoveDocument(source);
    engine.SelectDocument(target);
    take_out_appended();
    return {};
  }
  if (engine.PageCount() != t + count) {
    take_out_appended();
    return {};
  }
  std::vector<int> captured(static_cast<size_t>(count));
  for (int i = count; i >= 1; --i) {
    const int id = engine.CapturePageEx(t + i, 1);
    if (id == 0) {
      take_out_appended();
      return {};
    }
    captured[static_cast<size_t>(i - 1)] = id;
  }
  return captured;
}

// The captured page drawn into `r` (page coordinates, y downwards) turned by a quarter-turn
// angle: the corner that is the form's lower-left one after the turn anchors it.
void DrawInto(pdf::TPDFEngine& engine, int captured, const Rect& r, int angle) {
  const bool sideways = angle == 90 || angle == 270;
  const double w = sideways ? r.height : r.width, h = sideways ? r.width : r.height;
  const double right = r.left + r.width, bottom = r.top + r.height;
  switch (angle) {
    case 90: engine.DrawRotatedCapturedPage(captured, right, bottom, w, h, angle); break;
    case 180: engine.DrawRotatedCapturedPage(captured, right, r.top, w, h, angle); break;
    case 270: engine.DrawRotatedCapturedPage(captured, r.left, r.top, w, h, angle); break;
    default: engine.DrawRotatedCapturedPage(captured, r.left, bottom, w, h, 0); break;
  }
}

}  // namespace

bool PdfWatermark::Draw(pdf::TPDFEngine& engine, const ApplyContext& context) const {
  if (pdfsteam.empty()) return false;
  const int t = engine.PageCount();
  std::vector<int> kept;
  std::string problem;
  const int source = LoadWatermarkFile(engine, *this, kept, problem);
  std::vector<int> captured = source != 0 ? CaptureWatermarkPages(engine, source, static_cast<int>(kept.size()))
                                          : std::vector<int>{};
  if (captured.empty()) {
    context.Log("Veltrane:-PDF-page watermark: " + (problem.empty() ? "its pages cannot be brought in" : problem));
    return false;
  }

  const int origin = engine.GetOrigin();
  engine.SetMeasurementUnits(0);
  engine.SetOrigin(1);
  const std::vector<bool> selected = SelectPages({PageNo, PageRange, PageOnlyOdd, PageOnlyEven}, context.global, t);
  const int transparency = TransparencyOf(Opacity);
  for (int page = 1; page <= t; ++page) {
    if (!selected[static_cast<size_t>(page)] || engine.SelectPage(page) != 1) continue;
    const auto place = PlacePage(engine, {marTop, marLeft, marRight, marBottom}, 0, Position, context);
    if (!place) continue;  // a page without area
    engine.IsolatePageContent();
    const int layer = engine.NewLayer();
    if (layer == 0 || engine.SelectLayer(layer) != 1) continue;
    if (transparency != 0) engine.SetTransparency(transparency);
    const int id = captured[static_cast<size_t>(page - 1) % captured.size()];
    const int angle = place->rotation - place->rotation % 90;
    Rect into = place->area;
    if (Layout == wm_fit) {
      const RotatedBox box = RotateBox(engine.CapturedPageWidth(id), engine.CapturedPageHeight(id), angle, true);
      const Fit fit = FitIntoArea(place->area, box.width, box.height);
      into = {fit.corner.x, fit.corner.y, box.width * fit.scale, box.height * fit.scale};
    } else if (Layout == wm_origin) {
      double w = pdfWidth, h = pdfheight;
      if (angle == 90 || angle == 270) std::swap(w, h);
      const Point corner = GridCell(place->area, place->effectivePosition, w, h);
      into = {corner.x, corner.y, w, h};
    }
    DrawInto(engine, id, into, angle);
    engine.EncapsulateLayer();
    if (IsBackground) engine.MoveLayer(layer, 1);
  }
  engine.SetOrigin(origin);
  return true;
}

}  // namespace veltrane::watermark
