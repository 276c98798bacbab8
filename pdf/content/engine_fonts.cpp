// TPDFEngine: fonts and text measurement.
#include "pdf/content/engine.h"
#include "pdf/content/font_text_codes.h"
#include "pdf/content/resources.h"
#include "platform/code_page.h"

namespace veltrane::pdf {

int TPDFEngine::AddFont(std::unique_ptr<TPDFFont> font) {
  if (!font) return 0;
  DrawingState& d = Drawing();
  // The id is issued before the font moves into the list; the unique_ptr keeps the pointed-to font
  // in place. Each added font becomes the selected one.
  const int id = IssueId(EngineObjectKind::Font, font.get());
  d.fonts.push_back(std::move(font));
  SelectFont(id);
  return id;
}

int TPDFEngine::AddStandardFont(int standardFont) {
  return AddFont(CreateStandardFont(Doc(), standardFont, NewResourceName("QQAPF")));
}

int TPDFEngine::AddTrueTypeFont(const std::string& fontName, int embed) {
  if (embed < 0 || embed > 2) return 0;
  TrueTypeOptions options;
  options.embed = embed;
  // Kerning pairs are loaded unless mode 2 is set.
  options.load_kerning = kerningMode_ != 2;
  return AddFont(CreateTrueTypeFont(Doc(), fontName, options, NewResourceName("QQAPF")));
}

int TPDFEngine::AddSubsettedFont(const std::string& fontName, int charset, std::u16string_view characters) {
  return AddSubsettedFontUtf8(fontName, charset, platform::Utf16ToUtf8(characters));
}

int TPDFEngine::AddSubsettedFontUtf8(const std::string& fontName, int charset, std::string_view characters) {
  // The UTF-8 characters are decoded before they go to CreateSubsetFont.
  return AddFont(CreateSubsetFont(Doc(), fontName, charset, DecodeUtf8(characters), NewResourceName("QQAPF")));
}

// SelectFont(0) re-selects the selected font (after a layer change), which also sets size 12.
int TPDFEngine::SelectFont(int fontId) {
  DrawingState& d = Drawing();
  TPDFFont* font = d.selected_font;
  if (fontId != 0) {
    const IdEntry* entry = LookupId(fontId, EngineObjectKind::Font);
    // An unknown id gives 0 and keeps the current selection.
    if (entry == nullptr) return 0;
    font = static_cast<TPDFFont*>(const_cast<void*>(entry->object));
  }
  if (font == nullptr) return 0;
  d.selected_font = font;
  // With no selected page the font is only remembered; CurrentFont hands it to the painter later.
  if (Doc().PageTree().SelectedPage() == nullptr) return 1;
  TPDFLayers& layers = Layers();
  pdf::RegisterPageResource(Doc(), "Font", font->ResourceName(), font->FontDict);
  layers.Painter().SetFont(&font->Measure, 12);
  return 1;
}

TPDFFont* TPDFEngine::CurrentFont() {
  DrawingState& d = Drawing();
  // With no fonts at all, standard font 4 is added, which also selects it.
  if (d.fonts.empty()) AddStandardFont(4);
  if (d.selected_font == nullptr) return nullptr;
  // The painter may not know the font yet (no page was selected when it was chosen).
  TPDFPainter& p = Layers().Painter();
  // Compares the painter's measure pointer with the selected font's; a mismatch re-selects, which
  // resets the size to 12.
  if (p.Font() != &d.selected_font->Measure) SelectFont(0);
  return d.selected_font;
}

int TPDFEngine::SetTextSize(double size) {
  if (CurrentFont() == nullptr) return 0;
  Layers().Painter().SetTextSize(size);
  return 1;
}

double TPDFEngine::GetTextSize() {
  if (CurrentFont() == nullptr) return 0;
  return Layers().Painter().TextSize();
}

double TPDFEngine::GetTextWidth(const std::string& text) { return GetTextWidthUtf8(platform::Win1252ToUtf8(text)); }

double TPDFEngine::GetTextWidthUtf8(std::string_view text) {
  TPDFFont* font = CurrentFont();
  if (font == nullptr) return 0;
  // The width is measured in points and converted back to the caller's units.
  return ToUnits(Layers().Painter().TextWidth(font->ToCodes(text)));
}

double TPDFEngine::GetTextHeight() {
  if (CurrentFont() == nullptr) return 0;
  return ToUnits(Layers().Painter().TextHeight());
}

int TPDFEngine::SetKerningMode(int mode) {
  // Modes 0 and 2 both turn kerning off in the painters; mode 2 also stops TrueType fonts added
  // later from loading kerning pairs.
  if (mode < 0 || mode > 2) return 0;
  kerningMode_ = mode;
  // Applied to every document's painter made so far; states made later read kerningMode_.
  for (auto& [id, state] : drawing_) state->layers.Painter().SetKerning(mode == 1);
  return 1;
}

}  // namespace veltrane::pdf
