/*
 * Builds one field's normal appearance with TPDFPainter. DrawFieldAppearance sets up rotation.
 * DrawFrame paints the background and border and returns how far text must stay from the edges.
 * DrawValue measures and places the value using standard-font metrics, which ValueFont picks from
 * the DA font, the form's first font, or Helv. The result is content wrapped in a /Tx
 * marked-content block plus the unturned box, which the form hands to TFormAppearanceStreams.
 * RemoveAppearances is used instead when the viewer is to draw.
 */
#include "pdf/content/form_appearance.h"

#include <algorithm>
#include <cmath>

#include "pdf/content/font_standard_metrics.h"
#include "pdf/content/font_text_codes.h"
#include "pdf/content/form_da.h"
#include "pdf/content/painter.h"
#include "pdf/content/painter_number.h"
#include "pdf/content/pdf_text.h"

namespace veltrane::pdf {
namespace {

struct Color {
  double r = 0, g = 0, b = 0;
};

// A colour array of 1 (grey), 3 (RGB) or 4 (CMYK) numbers as the painter's RGB; nullopt-like
// `ok` false for anything else.
bool ReadColor(const std::vector<double>& c, Color& out) {
  // Grey repeats its level. CMYK uses (1 - c)(1 - k) per channel: 0 0 0 1 gives black and 0 1 1 0
  // gives red.
  if (c.size() == 1) out = {c[0], c[0], c[0]};
  else if (c.size() == 3) out = {c[0], c[1], c[2]};
  else if (c.size() == 4) out = {(1 - c[0]) * (1 - c[3]), (1 - c[1]) * (1 - c[3]), (1 - c[2]) * (1 - c[3])};
  else return false;
  return true;
}

std::vector<double> Numbers(TPDFArray* array) {
  std::vector<double> out;
  if (array == nullptr) return out;
  for (int i = 0; i < array->Count(); ++i) {
    TPDFObject* item = array->GetResolved(i);
    // One non-number makes the whole array unusable, so a broken colour or dash array is treated
    // as absent.
    if (item == nullptr || item->AsNumeric() == nullptr) return {};
    out.push_back(item->AsNumeric()->Value);
  }
  return out;
}

// Metrics of the value's font: a standard font by its form name or its /BaseFont, else
// Helvetica's, which is what viewers substitute.
FontMeasure ValueFont(TPDFDictionary* resources, const std::string& name) {
  int number = StandardFontOfFormName(name);
  TPDFDictionary* fonts = resources->GetDictionary("Font");
  if (TPDFDictionary* font = fonts != nullptr ? fonts->GetDictionary(name) : nullptr) {
    // A recognised /BaseFont wins over the form name, so a resource named F1 based on a standard
    // font still gets that font's widths.
    const std::string base = font->GetText("BaseFont");
    for (int i = 0; i < kStandardFontCount; ++i)
      if (base == kStandardFonts[i].name) number = i;
  }
  // Index 4 is Helv in kFormFontNames; it is used for any name matched by neither rule.
  const StandardFontMetrics& m = kStandardFonts[number >= 0 ? number : 4];
  FontMeasure f;
  f.resource_name = name;
  f.first_code = m.first_code;
  f.last_code = m.last_code;
  f.widths.assign(m.widths, m.widths + (m.last_code - m.first_code + 1));
  f.ascent = m.ascent;
  f.descent = m.descent;
  f.bbox = {m.bbox.left, m.bbox.top, m.bbox.right, m.bbox.bottom};
  return f;
}

struct Border {
  double width = 0;
  std::string style = "S";
  std::vector<double> dash;
};

Border ReadBorder(TPDFField& field, TPDFDictionary* mk) {
  Border border;
  // A border colour alone implies a 1-point border. /BS /W then overrides it, also down to 0.
  if (mk != nullptr && mk->GetArray("BC") != nullptr) border.width = 1;
  if (TPDFDictionary* bs = field.Dict()->GetDictionary("BS")) {
    double w = 0;
    if (bs->GetNumber("W", w)) border.width = w;
    if (const std::string s = bs->GetText("S"); s == "D" || s == "B" || s == "I" || s == "U") border.style = s;
    border.dash = Numbers(bs->GetArray("D"));
  }
  // A text field draws a 1-point border whatever positive width /W asks for.
  if (field.Kind() == kFieldText && border.width > 0) border.width = 1;
  return border;
}

// Background and border into the painter; the inset the text keeps from the edges.
double DrawFrame(TPDFPainter& p, TPDFField& field, TPDFDictionary* mk, double w, double h) {
  Color stroke, background{1, 1, 1};
  if (mk != nullptr && ReadColor(Numbers(mk->GetArray("BC")), stroke)) p.SetLineColor(stroke.r, stroke.g, stroke.b);
  // The background is painted only when /BG is a valid colour. Otherwise white stays the base for
  // the bevel shade.
  if (mk != nullptr && ReadColor(Numbers(mk->GetArray("BG")), background)) {
    p.SetFillColor(background.r, background.g, background.b);
    p.DrawBox(0, h, w, h, 1);
  }
  const Border border = ReadBorder(field, mk);
  const double bw = border.width;
  // Written as !(bw > 0) so that a NaN width also means no border.
  if (!(bw > 0)) return 0;
  p.SetLineWidth(bw);
  if (border.style == "U") {
    p.DrawLine(0, bw / 2, w, bw / 2);
  } else {
    if (border.style == "D" && border.dash.size() >= 2) p.SetLineDash(border.dash[0], border.dash[1]);
    else if (border.style == "D" && border.dash.size() == 1) p.SetLineDash(border.dash[0], border.dash[0]);
    // The box is inset by half the line width so the stroke stays inside the field's box.
    p.DrawBox(bw / 2, h - bw / 2, w - bw, h - bw, 0);
    // The dash is reset so later strokes are solid.
    if (border.style == "D") p.SetLineDash(0, 0);
  }
  if (border.style == "B" || border.style == "I") {
    // Light from the top left: a band along the top and left edges, a shade along the others.
    const bool bevel = border.style == "B";
    const Color light = bevel ? Color{1, 1, 1} : Color{0.5, 0.5, 0.5};
    const Color shade = bevel ? Color{background.r * 0.7, background.g * 0.7, background.b * 0.7} : Color{0.7, 0.7, 0.7};
    // Each band runs from bw to 2*bw in from the edge, just inside the stroked border.
    const double a = bw, b = 2 * bw;
    p.SetFillColor(light.r, light.g, light.b);
    p.BeginPath();
    p.MoveTo(a, a);
    p.LineTo(a, h - a);
    p.LineTo(w - a, h - a);
    p.LineTo(w - b, h - b);
    p.LineTo(b, h - b);
    p.LineTo(b, b);
    p.ClosePath();
    p.FillPath();
    p.SetFillColor(shade.r, shade.g, shade.b);
    p.BeginPath();
    p.MoveTo(a, a);
    p.LineTo(w - a, a);
    p.LineTo(w - a, h - a);
    p.LineTo(w - b, h - b);
    p.LineTo(w - b, b);
    p.LineTo(b, b);
    p.ClosePath();
    p.FillPath();
    // Text keeps 3*bw from the edges, past the bands: with bw 1, that is 3 points.
    return 3 * bw;
  }
  // Text fields report no inset from a plain border, so their value starts 2 points in (x = inset
  // + 2).
  return field.Kind() == kFieldText ? 0 : bw;
}

std::string ValueText(TPDFField& field, TPDFDictionary* mk) {
  TPDFObject* value = InheritedFieldValue(field.Dict(), "V");
  // A push button shows its /MK /CA caption rather than /V.
  if (field.Kind() == kFieldPushButton && mk != nullptr) value = mk->GetValue("CA", true);
  if (value == nullptr || value->AsString() == nullptr) return "";
  return PDFTextToUtf8(value->AsString()->Value);
}

void DrawValue(TPDFPainter& p, TPDFForm& form, TPDFField& field, TPDFDictionary* mk, double w, double h,
               double inset, const FontMeasure& font, const DAInfo& da) {
  // Characters with no Windows-1252 byte are dropped, then KeepShowable filters the codes against
  // the font. If nothing is left, no text is drawn.
  const std::string codes = font.KeepShowable(Utf8ToWindows1252(ValueText(field, mk)));
  if (codes.empty()) return;
  double size = da.size;
  // Auto size: a DA size of 0 uses the box height less 4, so a box 20 high gets size 16. A box 4
  // high or less falls back to 1.
  if (size == 0) size = h - 4;
  if (size <= 0) size = 1;
  p.SetFont(&font, size);
  Color color;
  if (ReadColor(da.color, color)) p.SetTextColor(color.r, color.g, color.b);
  const double tw = p.TextWidth(codes);
  const double box_height = (font.bbox.top - font.bbox.bottom) * size / 1000;
  // Centres the font's bbox height in the box and lifts the baseline by the negative descent. With
  // size 10, a bbox 1000 units high and descent -200 in a box 20 high, y = 5 + 2 = 7.
  const double y = (h - box_height) / 2 - font.descent * size / 1000;
  // Alignment comes from the field's own /Q, else the form's, else 0 (left). A value of 1 centres
  // and 2 right-aligns, both using TextWidth.
  int q = static_cast<int>(field.Dict()->GetInteger("Q", form.Dict()->GetInteger("Q", 0)));
  if (field.Kind() == kFieldPushButton) q = 1;
  double x = inset + 2;
  if (q == 1) x = (w - tw) / 2;
  else if (q == 2) x = w - inset - 2 - tw;
  p.DrawRotatedText(x, y, 0, codes);
}

}  // namespace

void RemoveAppearances(TPDFDictionary* field) {
  field->Delete("AP");
  TPDFArray* kids = field->GetArray("Kids");
  for (int i = 0; kids != nullptr && i < kids->Count(); ++i) {
    TPDFObject* kid = kids->GetResolved(i);
    if (TPDFDictionary* d = kid != nullptr ? kid->AsDictionary() : nullptr) d->Delete("AP");
  }
}

std::optional<FieldAppearance> DrawFieldAppearance(TPDFForm& form, TPDFField& field, int precision) {
  const int kind = field.Kind();
  if (kind != kFieldText && kind != kFieldPushButton && kind != kFieldSignature) return std::nullopt;
  const double width = field.Width(), height = field.Height();
  if (!(width > 0 && height > 0)) return std::nullopt;

  TPDFDictionary* mk = field.Dict()->GetDictionary("MK");
  std::string content;
  double w = width, h = height;
  const auto rotation = mk != nullptr ? mk->GetInteger("R", 0) : 0;
  // The content is drawn upright in its own box and turned into the field's rectangle.
  TPDFPainter p;
  p.SetDefaultPrecision(precision);
  p.Reset();
  // For 90 degrees the matrix turns the content and shifts it right by the field's width, so it
  // lands back in the box. w and h are swapped below so the frame and text are laid out in the
  // turned box.
  if (rotation == 90) content = "0 1 -1 0 " + FormatContentNumber(width, precision) + " 0 cm\n";
  else if (rotation == 180)
    content = "-1 0 0 -1 " + FormatContentNumber(width, precision) + " " +
              FormatContentNumber(height, precision) + " cm\n";
  else if (rotation == 270) content = "0 -1 1 0 0 " + FormatContentNumber(height, precision) + " cm\n";
  if (rotation == 90 || rotation == 270) std::swap(w, h);

  const double inset = DrawFrame(p, field, mk, w, h);
  const DAInfo da = ReadDA(form.EffectiveDA(field));
  // The font name is the DA's, else the form's first /DR font, else Helv.
  std::string font_name = da.font.empty() ? form.FormFont() : da.font;
  if (font_name.empty()) font_name = kFormFontNames[4];
  const FontMeasure font = ValueFont(form.Resources(), font_name);
  DrawValue(p, form, field, mk, w, h, inset, font, da);
  content += p.Buffer();
  // Width and height are the field's unturned box, which becomes the stream's BBox.
  return FieldAppearance{"/Tx BMC q " + content + " Q EMC", width, height};
}

}  // namespace veltrane::pdf
