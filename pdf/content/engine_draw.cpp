// TPDFEngine: layers and drawing on the selected page.
#include <cmath>

#include "pdf/content/engine.h"
#include "pdf/content/resources.h"
#include "platform/code_page.h"

namespace veltrane::pdf {

DrawingState& TPDFEngine::Drawing() {
  // One state per document id, made on first use. Kerning starts on only in mode 1; later changes
  // come from SetKerningMode.
  auto& state = drawing_[selected_->id];
  if (!state) {
    state = std::make_unique<DrawingState>(Doc());
    state->layers.Painter().SetKerning(kerningMode_ == 1);
  }
  return *state;
}

TPDFLayers& TPDFEngine::Layers() {
  DrawingState& d = Drawing();
  TPDFDictionary* page = Doc().PageTree().SelectedPage();
  // Page changes are noticed lazily here, by comparing the page the layers were prepared for with
  // the selected page.
  if (page != nullptr && d.layers.Page() != page) {
    // A newly selected page: its layers are set up, the painter starts afresh, and the font
    // stays selected at the size it had.
    const double size = d.layers.Painter().TextSize();
    // The page is about to change: what it inherits from the tree becomes its own first, so
    // that nothing added to it hides what it took from its parents.
    Doc().PageTree().MaterialiseInherited();
    d.layers.PreparePage(page);
    if (d.selected_font != nullptr) {
      // The new page needs the font in its own resources for the painter's font name to resolve
      // there.
      pdf::RegisterPageResource(Doc(), "Font", d.selected_font->ResourceName(), d.selected_font->FontDict);
      d.layers.Painter().SetFont(&d.selected_font->Measure, size > 0 ? size : 12);
    }
  }
  return d.layers;
}

TPDFPainter* TPDFEngine::ActivePainter() {
  // Returns null instead of building layers when no page is selected.
  if (Doc().PageTree().SelectedPage() == nullptr) return nullptr;
  return &Layers().Painter();
}

void TPDFEngine::RegisterPageResource(std::string_view category, std::string_view name, const TPDFObject* object) {
  // Layers() is called first so that a newly selected page is prepared before the resource is
  // added to it.
  Layers();
  pdf::RegisterPageResource(Doc(), category, name, object);
}

std::string TPDFEngine::NewResourceName(std::string_view prefix) {
  // The counter lives in the document's drawing state, so generated names are numbered per
  // document.
  return pdf::NewResourceName(prefix, Drawing().name_counter, &Doc());
}

int TPDFEngine::NewLayer() {
  const int n = Layers().NewLayer();
  // A new layer starts with a fresh painter, so the selected font is set again at size 12; a
  // failed NewLayer (0) leaves the font alone.
  if (n != 0) SelectFont(0);
  return n;
}

int TPDFEngine::SelectLayer(int layer) {
  const int result = Layers().SelectLayer(layer);
  // The font is set again whether or not the layer selection succeeded.
  SelectFont(0);
  return result;
}

int TPDFEngine::MoveLayer(int from, int to) { return Layers().MoveLayer(from, to); }
int TPDFEngine::EncapsulateLayer() { return Layers().EncapsulateLayer(); }
int TPDFEngine::IsolatePageContent() { return Layers().IsolatePageContent(); }

int TPDFEngine::SetLineColor(double r, double g, double b) {
  Layers().Painter().SetLineColor(r, g, b);
  return 1;
}

int TPDFEngine::SetFillColor(double r, double g, double b) {
  Layers().Painter().SetFillColor(r, g, b);
  return 1;
}

int TPDFEngine::SetTextColor(double r, double g, double b) {
  Layers().Painter().SetTextColor(r, g, b);
  return 1;
}

int TPDFEngine::SetLineWidth(double width) {
  Layers().Painter().SetLineWidth(ToPointsLength(width));
  return 1;
}

int TPDFEngine::SetLineDash(double dashOn, double dashOff) {
  Layers().Painter().SetLineDash(ToPointsLength(dashOn), ToPointsLength(dashOff));
  return 1;
}

int TPDFEngine::SetTextHighlight(int mode) {
  Layers().Painter().SetTextHighlight(mode);
  return 1;
}

int TPDFEngine::SetTextHighlightColor(double r, double g, double b) {
  Layers().Painter().SetTextHighlightColor(r, g, b);
  return 1;
}

// Takes a percentage: 25 gives opacity 75, so /ca and /CA are 0.75. One ExtGState per opacity per
// document is made and reused; each call registers it on the current page and emits a gs line.
int TPDFEngine::SetTransparency(int transparency) {
  if (transparency < 0 || transparency > 100) return 0;
  const int opacity = 100 - transparency;
  DrawingState& d = Drawing();
  auto& state = d.gstates[opacity];
  if (state.object == nullptr) {
    TPDFStructure& pool = Doc().Pool();
    TPDFDictionary* gs = pool.NewDictionary();
    gs->SetValue("Type", pool.NewName("ExtGState"));
    gs->SetValue("SMask", pool.NewName("None"));
    gs->SetValue("ca", pool.NewNumeric(opacity / 100.0));
    gs->SetValue("CA", pool.NewNumeric(opacity / 100.0));
    // The dictionary is made indirect so every page that uses this opacity refers to the same
    // object.
    Doc().AddIndirect(gs);
    state.object = gs;
    state.name = NewResourceName("QQAPGS");
  }
  // Preparing the layers first means a newly selected page is set up before the resource is
  // registered on it.
  TPDFLayers& layers = Layers();
  pdf::RegisterPageResource(Doc(), "ExtGState", state.name, state.object);
  layers.Painter().AppendLine("/" + state.name + " gs");
  return 1;
}

int TPDFEngine::DrawLine(double x1, double y1, double x2, double y2) {
  TPDFPainter& p = Layers().Painter();
  p.DrawLine(ToPointsX(x1), ToPointsY(y1), ToPointsX(x2), ToPointsY(y2));
  return 1;
}

int TPDFEngine::DrawBox(double left, double top, double width, double height, int options) {
  TPDFPainter& p = Layers().Painter();
  p.DrawBox(ToPointsX(left), ToPointsY(top), ToPointsLength(width), ToPointsLength(height), options);
  return 1;
}

int TPDFEngine::DrawRoundedBox(double left, double top, double width, double height, double radius, int options) {
  TPDFPainter& p = Layers().Painter();
  p.DrawRoundedBox(ToPointsX(left), ToPointsY(top), ToPointsLength(width), ToPointsLength(height),
                   ToPointsLength(radius), options);
  return 1;
}

int TPDFEngine::DrawEllipse(double centerX, double centerY, double width, double height, int options) {
  TPDFPainter& p = Layers().Painter();
  p.DrawEllipse(ToPointsX(centerX), ToPointsY(centerY), ToPointsLength(width), ToPointsLength(height), options);
  return 1;
}

int TPDFEngine::DrawRotatedText(double x, double y, double angle, const std::string& text) {
  // The text is taken as Windows-1252 and converted to UTF-8.
  return DrawRotatedTextUtf8(x, y, angle, platform::Win1252ToUtf8(text));
}

int TPDFEngine::DrawRotatedTextUtf8(double x, double y, double angle, std::string_view text) {
  // NaN fails both comparisons, so it is rejected like any angle outside 0 to 360.
  if (text.empty() || !(angle >= 0 && angle <= 360)) return 0;
  // CurrentFont may add and select standard font 4 when none exists.
  TPDFFont* font = CurrentFont();
  if (font == nullptr) return 0;
  // The painter receives the font's codes, not UTF-8.
  const std::string codes = font->ToCodes(text);
  Layers().Painter().DrawRotatedText(ToPointsX(x), ToPointsY(y), angle, codes);
  return 1;
}

}  // namespace veltrane::pdf
