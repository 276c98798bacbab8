/*
 * Turns drawing calls into PDF content operators in buffer_, which holds the whole content of the
 * selected layer. Setters only rewrite operator text in state_ and flag it in pending_. Each
 * drawing method first writes the pending slots it needs, then its own operators, then passes the
 * whole buffer to the copy-back. Fill and text colour are both the non-stroking colour, so setting
 * either one marks both pending, and every filled shape marks the text colour pending again. Reset
 * returns all slots to their defaults and marks them pending, so the first drawing after a Load
 * writes the full state.
 */
#include "pdf/content/painter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "pdf/content/painter_number.h"
#include "pdf/core/object.h"

namespace veltrane::pdf {

namespace {

// Control-point distance of a quarter circle drawn as one cubic Bezier curve: 4(sqrt 2 - 1)/3.
constexpr double kCircle = 0.5522847498307935;

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

}  // namespace

void TPDFPainter::AppendNum(std::string& out, double v) const { pdf::AppendContentNumber(out, v, precision_); }

// Components are clamped to 0..1, and each number carries its own trailing space; (1.5, 0.5, -1)
// with "rg" gives "1 0.5 0 rg".
std::string TPDFPainter::Rgb(double r, double g, double b, const char* op) const {
  std::string s;
  AppendNum(s, Clamp01(r));
  AppendNum(s, Clamp01(g));
  AppendNum(s, Clamp01(b));
  return s + op;
}

// Precision returns to default_precision_, so a SetPrecision lasts only until the next Reset. The
// font slot is left empty, so no Tf is written until SetFont is called.
void TPDFPainter::Reset() {
  buffer_.clear();
  font_ = nullptr;
  text_size_ = 0;
  alignment_ = 0;
  highlight_ = 0;
  word_spacing_ = char_spacing_ = 0;
  hscale_ = 100;
  rise_ = 0;
  text_end_x_ = text_end_y_ = 0;
  line_cap_ = line_join_ = 0;
  line_width_ = 1;
  precision_ = default_precision_;
  render_mode_ = 0;
  state_[kRenderMode] = "0 Tr";
  state_[kFont].clear();
  state_[kTextColor] = "0 0 0 rg";
  state_[kFillColor] = "1 1 1 rg";
  state_[kStrokeColor] = "0 0 0 RG";
  state_[kLineStyle] = "1 w";
  state_[kDash] = "[] 0 d";
  state_[kHScale] = "100 Tz";
  state_[kRise] = "0 Ts";
  state_[kSpacing] = "0 Tw 0 Tc";
  state_[kHighlightColor] = "0.5 0.5 0.5 rg";
  state_[kUnderlineColor] = "0 0 0 RG";
  MarkAllPending();
}

// Content that is empty or a single space leaves the buffer empty. The appended space keeps the
// next operator from merging with the last token; "0 0 m" becomes "0 0 m ".
void TPDFPainter::Load(std::string_view content) {
  buffer_.clear();
  if (content.empty() || content == " ") return;
  buffer_.assign(content);
  if (buffer_.back() != ' ') buffer_ += ' ';
}

void TPDFPainter::MarkAllPending() { std::fill(std::begin(pending_), std::end(pending_), true); }

void TPDFPainter::SetLineColor(double r, double g, double b) {
  state_[kStrokeColor] = Rgb(r, g, b, "RG");
  pending_[kStrokeColor] = true;
}

void TPDFPainter::SetFillColor(double r, double g, double b) {
  state_[kFillColor] = Rgb(r, g, b, "rg");
  pending_[kFillColor] = true;
  pending_[kTextColor] = true;  // both are the non-stroking colour
}

// The underline colour follows as the stroking form of the same colour, and the fill is marked
// pending because the text colour has replaced the non-stroking colour.
void TPDFPainter::SetTextColor(double r, double g, double b) {
  state_[kTextColor] = Rgb(r, g, b, "rg");
  state_[kUnderlineColor] = Rgb(r, g, b, "RG");
  pending_[kTextColor] = true;
  pending_[kUnderlineColor] = true;
  pending_[kFillColor] = true;
}

// Width, cap and join share one slot; a width of 2 gives "2 w 0 J 0 j".
void TPDFPainter::UpdateLineStyle() {
  std::string s;
  AppendNum(s, line_width_);
  s += "w ";
  AppendNum(s, line_cap_);
  s += "J ";
  AppendNum(s, line_join_);
  s += "j";
  state_[kLineStyle] = s;
  pending_[kLineStyle] = true;
}

void TPDFPainter::SetLineWidth(double width) {
  line_width_ = width;
  UpdateLineStyle();
}

// An on or off length below 0.1 means a solid line; (3, 3) gives "[ 3 3 ] 0 d".
void TPDFPainter::SetLineDash(double on, double off) {
  if (on < 0.1 || off < 0.1) {
    state_[kDash] = "[] 0 d";
  } else {
    std::string s = "[ ";
    AppendNum(s, on);
    AppendNum(s, off);
    state_[kDash] = s + "] 0 d";
  }
  pending_[kDash] = true;
}

// Mode 1 draws a plain box behind the text, mode 2 a rounded one, and any other value turns
// highlighting off.
void TPDFPainter::SetTextHighlight(int mode) { highlight_ = mode == 1 || mode == 2 ? mode : 0; }

void TPDFPainter::SetTextHighlightColor(double r, double g, double b) {
  state_[kHighlightColor] = Rgb(r, g, b, "rg");
  pending_[kHighlightColor] = true;
}

void TPDFPainter::SetTextRenderMode(int mode) {
  render_mode_ = std::clamp(mode, 0, 7);
  state_[kRenderMode] = std::to_string(render_mode_) + " Tr";
  pending_[kRenderMode] = true;
}

void TPDFPainter::SetHorizontalScaling(double percent) {
  hscale_ = percent;
  std::string s;
  AppendNum(s, percent);
  state_[kHScale] = s + "Tz";
  pending_[kHScale] = true;
}

void TPDFPainter::SetTextRise(double rise) {
  rise_ = rise;
  std::string s;
  AppendNum(s, rise);
  state_[kRise] = s + "Ts";
  pending_[kRise] = true;
}

void TPDFPainter::SetSpacing(double word, double character) {
  word_spacing_ = word;
  char_spacing_ = character;
  std::string s;
  AppendNum(s, word);
  s += "Tw ";
  AppendNum(s, character);
  state_[kSpacing] = s + "Tc";
  pending_[kSpacing] = true;
}

// Marks the text and fill colours pending as well, so the next text after a font change writes its
// colour again.
void TPDFPainter::SetFont(const FontMeasure* font, double size) {
  font_ = font;
  text_size_ = size <= 0 ? 1 : size;
  if (font_) {
    std::string s = "/" + font_->resource_name + " ";
    AppendNum(s, text_size_);
    state_[kFont] = s + "Tf";
  } else {
    state_[kFont].clear();
  }
  pending_[kFont] = pending_[kTextColor] = pending_[kFillColor] = true;
}

// An empty slot, such as the font when none is set, writes nothing.
void TPDFPainter::WriteAlways(Slot slot) {
  if (state_[slot].empty()) return;
  buffer_ += state_[slot];
  buffer_ += '\n';
}

void TPDFPainter::WriteIfPending(Slot slot) {
  if (!pending_[slot]) return;
  WriteAlways(slot);
  pending_[slot] = false;
}

void TPDFPainter::WritePathState() {
  WriteIfPending(kStrokeColor);
  WriteIfPending(kFillColor);
  WriteIfPending(kLineStyle);
  WriteIfPending(kDash);
}

// Render modes 1, 2, 5 and 6 stroke the glyph outlines, so only these modes need the stroke colour
// and line style.
void TPDFPainter::WriteTextState() {
  WriteIfPending(kRenderMode);
  if (render_mode_ == 1 || render_mode_ == 2 || render_mode_ == 5 || render_mode_ == 6) {
    WriteIfPending(kStrokeColor);
    WriteIfPending(kLineStyle);
    WriteIfPending(kDash);
  }
  WriteIfPending(kFont);
  WriteIfPending(kTextColor);
  WriteIfPending(kHScale);
  WriteIfPending(kRise);
  WriteIfPending(kSpacing);
}

// 0 strokes, 1 fills and 2 fills and strokes; any other value writes no painting operator and
// leaves the path unpainted.
void TPDFPainter::PaintOperator(int options) {
  switch (options) {
    case 0: buffer_ += "S\n"; break;
    case 1: buffer_ += "f\n"; break;
    case 2: buffer_ += "B\n"; break;
    default: break;
  }
}

void TPDFPainter::Point(double x, double y, const char* op) {
  Num(x);
  Num(y);
  buffer_ += op;
  buffer_ += '\n';
}

void TPDFPainter::Curve(double x1, double y1, double x2, double y2, double x3, double y3) {
  Num(x1);
  Num(y1);
  Num(x2);
  Num(y2);
  Num(x3);
  Num(y3);
  buffer_ += "c\n";
}

// Hands over content that ends with a line feed without changing buffer_ itself; an empty buffer
// is sent as "\n".
void TPDFPainter::CopyBackNow() {
  if (!copy_back_) return;
  if (buffer_.empty() || buffer_.back() != '\n') {
    copy_back_(buffer_ + '\n');
  } else {
    copy_back_(buffer_);
  }
}

void TPDFPainter::AppendLine(std::string_view line) {
  buffer_ += line;
  buffer_ += '\n';
}

void TPDFPainter::WritePendingFillColor() { WriteIfPending(kFillColor); }

// Only stroke state is written here, so a pending fill colour stays pending for the next filled
// shape.
void TPDFPainter::DrawLine(double x1, double y1, double x2, double y2) {
  WriteIfPending(kStrokeColor);
  WriteIfPending(kLineStyle);
  WriteIfPending(kDash);
  Num(x1);
  Num(y1);
  buffer_ += "m ";
  Num(x2);
  Num(y2);
  buffer_ += "l S\n";
  CopyBackNow();
}

// The re operator takes the lower-left corner, so the bottom is top minus height: top 700 and
// height 50 give y 650.
void TPDFPainter::DrawBox(double left, double top, double width, double height, int options) {
  WritePathState();
  Num(left);
  Num(top - height);
  Num(width);
  Num(height);
  buffer_ += "re\n";
  PaintOperator(options);
  pending_[kTextColor] = true;
  CopyBackNow();
}

// Stroke colour, fill colour and line style are written even when they are not pending, and their
// flags stay as they were. The path starts on the left side just above the bottom-left corner and
// goes counter-clockwise. Each corner is a quarter circle whose control points sit k from its
// ends, and the final l returns to the start without h.
void TPDFPainter::DrawRoundedBox(double left, double top, double width, double height, double radius,
                                 int options) {
  WriteAlways(kStrokeColor);
  WriteAlways(kFillColor);
  WriteAlways(kLineStyle);
  WriteIfPending(kDash);
  const double x = left, b = top - height, r = radius, k = kCircle * radius;
  Point(x, b + r, "m");
  Curve(x, b + r - k, x + r - k, b, x + r, b);
  Point(x + width - r, b, "l");
  Curve(x + width - r + k, b, x + width, b + r - k, x + width, b + r);
  Point(x + width, top - r, "l");
  Curve(x + width, top - r + k, x + width - r + k, top, x + width - r, top);
  Point(x + r, top, "l");
  Curve(x + r - k, top, x, top - r + k, x, top - r);
  Point(x, b + r, "l");
  PaintOperator(options);
  pending_[kTextColor] = true;
  CopyBackNow();
}

// Four quarter-ellipse curves run from the left point through the bottom, the right and the top; a
// width of 20 gives rx 10.
void TPDFPainter::DrawEllipse(double cx, double cy, double width, double height, int options) {
  WritePathState();
  const double rx = width / 2, ry = height / 2;
  Point(cx - rx, cy, "m");
  Curve(cx - rx, cy - kCircle * ry, cx - kCircle * rx, cy - ry, cx, cy - ry);
  Curve(cx + kCircle * rx, cy - ry, cx + rx, cy - kCircle * ry, cx + rx, cy);
  Curve(cx + rx, cy + kCircle * ry, cx + kCircle * rx, cy + ry, cx, cy + ry);
  Curve(cx - kCircle * rx, cy + ry, cx - rx, cy + kCircle * ry, cx - rx, cy);
  PaintOperator(options);
  pending_[kTextColor] = true;
  CopyBackNow();
}

// Glyph widths are in thousandths of the text size, and character spacing is added per byte and
// word spacing per space byte, all scaled by hscale/100. Two glyphs of width 500 at size 10 with
// no spacing give 1000 * 10 / 1000 = 10 points.
double TPDFPainter::TextWidth(std::string_view codes) const {
  if (!font_) return 0;
  double glyphs = 0;
  int spaces = 0;
  for (unsigned char c : codes) {
    glyphs += font_->Width(c);
    if (c == ' ') ++spaces;
  }
  return (glyphs * text_size_ / 1000 + char_spacing_ * static_cast<double>(codes.size()) +
          word_spacing_ * spaces) * hscale_ / 100;
}

double TPDFPainter::TextHeight() const {
  if (!font_) return 0;
  return (font_->bbox.top - font_->bbox.bottom) * text_size_ / 1000;
}

void TPDFPainter::AppendLiteral(std::string& out, std::string_view bytes) {
  AppendLiteralString(out, bytes);
}

void TPDFPainter::SingleLineText(double x, double y, std::string_view codes) {
  // One character spacing is taken off because none follows the last glyph; alignment 1 centres
  // the text on x and alignment 2 ends it at x.
  double w = TextWidth(codes) - char_spacing_ * hscale_ / 100;
  if (alignment_ == 1) x -= w / 2;
  if (alignment_ == 2) x -= w;

  // The box runs from the font's bbox top, raised by the rise, down by the bbox height, widened by
  // 0.5 on each side. The fill colour is swapped for the highlight colour only while the box is
  // drawn.
  if (highlight_ != 0 && font_) {
    const double height = (font_->bbox.top - font_->bbox.bottom) * text_size_ / 1000;
    const double top = y + font_->bbox.top * text_size_ / 1000 + rise_;
    std::string fill = state_[kFillColor];
    state_[kFillColor] = state_[kHighlightColor];
    pending_[kFillColor] = true;
    auto copy_back = std::move(copy_back_);
    copy_back_ = nullptr;  // one copy back for the whole text
    if (highlight_ == 2) {
      DrawRoundedBox(x - 0.5, top, w + 1, height, height / 4, 1);
    } else {
      DrawBox(x - 0.5, top, w + 1, height, 1);
    }
    copy_back_ = std::move(copy_back);
    state_[kFillColor] = fill;
    pending_[kFillColor] = pending_[kTextColor] = true;
  }

  WriteTextState();
  if (buffer_.size() >= 3 && buffer_.compare(buffer_.size() - 3, 3, "ET\n") == 0) {
    buffer_.resize(buffer_.size() - 3);  // continue the previous text object
  } else {
    buffer_ += "BT\n";
  }
  // An absolute text matrix with no scaling places each text at (x, y) whatever earlier text did.
  buffer_ += "1 0 0 1 ";
  Num(x);
  Num(y);
  buffer_ += "Tm\n";

  // With kerning, the TJ array is split before each byte pair found in the table, keyed by the
  // first byte times 65536 plus the second, and the table's adjustment is written between the
  // runs. The loop runs up to codes.size() so that the last run closes the array.
  if (!kerning_ || !font_ || font_->kerning.empty()) {
    AppendLiteral(buffer_, codes);
    buffer_ += "Tj\n";
  } else {
    buffer_ += "[\n";
    size_t run_start = 0;
    for (size_t i = 1; i <= codes.size(); ++i) {
      int adjust = 0;
      bool split = false;
      if (i < codes.size()) {
        uint32_t key = static_cast<unsigned char>(codes[i - 1]) * 65536u + static_cast<unsigned char>(codes[i]);
        if (auto it = font_->kerning.find(key); it != font_->kerning.end()) {
          split = true;
          adjust = it->second;
        }
      }
      if (!split && i < codes.size()) continue;
      AppendLiteral(buffer_, codes.substr(run_start, i - run_start));
      if (i == codes.size()) {
        buffer_ += "] TJ\n";
      } else {
        buffer_ += '\n';
        Num(adjust);
      }
      run_start = i;
    }
  }
  buffer_ += "ET\n";
  // The recorded end is the aligned start plus the width without the trailing character spacing.
  text_end_x_ = x + w;
  text_end_y_ = y;
}

// Precision stays at 8 for the whole call, including the text itself, and is restored afterwards.
// The rotation about (x, y) is undone afterwards without q/Q: rotating by the negative angle
// cancels the rotation and leaves the translation (x, y), which the last cm cancels.
void TPDFPainter::DrawRotatedText(double x, double y, double angle, std::string_view codes) {
  const int saved = precision_;
  precision_ = 8;
  const double radians = angle * std::numbers::pi / 180;
  const double c = std::cos(radians), s = std::sin(radians);
  Num(c);
  Num(s);
  Num(-s);
  Num(c);
  Num(x);
  Num(y);
  buffer_ += "cm\n";
  SingleLineText(0, 0, codes);
  const double c2 = std::cos(-radians), s2 = std::sin(-radians);
  Num(c2);
  Num(s2);
  Num(-s2);
  Num(c2);
  buffer_ += "0 0 cm\n1 0 0 1 ";
  Num(-x);
  Num(-y);
  buffer_ += "cm\n";
  precision_ = saved;
  CopyBackNow();
}

}  // namespace veltrane::pdf
