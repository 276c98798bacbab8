#pragma once
// The content writer of one layer: turns drawing calls into content-stream operators.
//
//   TPDFPainter p(sink);                     // sink receives the layer's content after each draw
//   p.SetLineDash(3, 3);
//   p.DrawLine(0, 0, 10, 10);   // "0 0 0 RG\n1 w\n[ 3 3 ] 0 d\n0 0 m 10 10 l S\n"
//
// State that the caller sets is kept as operator text and written only when a drawing operation
// needs it, so setting the same colour twice writes nothing. All coordinates are PDF points with
// y measured from the bottom of the page.

#include <functional>
#include <string>
#include <string_view>

#include "pdf/content/font_measure.h"

namespace veltrane::pdf {

enum class PaintOption { Outline = 0, Fill = 1, FillAndOutline = 2 };

class TPDFPainter {
 public:
  // Receives the whole layer content (ending with a line feed) after every drawing operation.
  using CopyBack = std::function<void(const std::string&)>;

  explicit TPDFPainter(CopyBack copy_back = {}) : copy_back_(std::move(copy_back)) { Reset(); }
  void SetCopyBack(CopyBack copy_back) { copy_back_ = std::move(copy_back); }

  // Precision a reset restores (the document's number precision).
  void SetDefaultPrecision(int precision) { default_precision_ = precision; }
  int Precision() const { return precision_; }
  void SetPrecision(int precision) { precision_ = precision; }

  // Clears the buffer and font and returns every state item to its reset value, all pending.
  void Reset();
  // Replaces the buffer by a layer's content (a space appended unless it ends with one).
  void Load(std::string_view content);
  // Marks every state string pending, so that the next drawing writes it all again.
  void MarkAllPending();
  const std::string& Buffer() const { return buffer_; }

  void SetLineColor(double r, double g, double b);
  void SetFillColor(double r, double g, double b);
  void SetTextColor(double r, double g, double b);
  void SetLineWidth(double width);
  void SetLineDash(double on, double off);
  void SetTextHighlight(int mode);
  void SetTextHighlightColor(double r, double g, double b);
  void SetTextAlignment(int alignment) { alignment_ = alignment; }
  void SetKerning(bool on) { kerning_ = on; }
  void SetTextRenderMode(int mode);
  void SetHorizontalScaling(double percent);
  void SetTextRise(double rise);
  void SetSpacing(double word, double character);
  // Selects the font (not owned; nullptr for none) at a size; a size of 0 or less becomes 1.
  void SetFont(const FontMeasure* font, double size);
  void SetTextSize(double size) { SetFont(font_, size); }
  const FontMeasure* Font() const { return font_; }
  double TextSize() const { return text_size_; }

  void DrawLine(double x1, double y1, double x2, double y2);
  void DrawBox(double left, double top, double width, double height, int options);
  void DrawRoundedBox(double left, double top, double width, double height, double radius, int options);
  void DrawEllipse(double cx, double cy, double width, double height, int options);
  // Text already in the font's codes, baseline starting at (x, y), rotated about that point.
  void DrawRotatedText(double x, double y, double angle, std::string_view codes);
  // Width of text in codes at the current size and spacing, in points.
  double TextWidth(std::string_view codes) const;
  double TextHeight() const;
  double TextEndX() const { return text_end_x_; }
  double TextEndY() const { return text_end_y_; }

  // Free paths (glyph outlines): pending path state first, then the path, filled with "f".
  void BeginPath() { WritePathState(); }
  void MoveTo(double x, double y) { Point(x, y, "m"); }
  void LineTo(double x, double y) { Point(x, y, "l"); }
  void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) { Curve(x1, y1, x2, y2, x3, y3); }
  void ClosePath() { buffer_ += "h\n"; }
  void FillPath() { buffer_ += "f\n"; }

  // For drawers of images, captured pages and transparency states: one operator line, and the
  // fill colour when a stencil needs it. AppendLine does not copy back.
  void AppendLine(std::string_view line);
  void WritePendingFillColor();
  void CopyBackNow();

  // Literal string "(" bytes ")" with the PDF escapes.
  static void AppendLiteral(std::string& out, std::string_view bytes);

 private:
  enum Slot { kRenderMode, kFont, kTextColor, kFillColor, kStrokeColor, kLineStyle, kDash,
              kHScale, kRise, kSpacing, kHighlightColor, kUnderlineColor, kSlotCount };

  void Num(double v) { AppendNum(buffer_, v); }
  void AppendNum(std::string& out, double v) const;
  std::string Rgb(double r, double g, double b, const char* op) const;
  void WriteIfPending(Slot slot);
  void WriteAlways(Slot slot);
  void WritePathState();
  void WriteTextState();
  void PaintOperator(int options);
  void Point(double x, double y, const char* op);
  void Curve(double x1, double y1, double x2, double y2, double x3, double y3);
  void SingleLineText(double x, double y, std::string_view codes);
  void UpdateLineStyle();

  CopyBack copy_back_;
  std::string buffer_;
  const FontMeasure* font_ = nullptr;
  double text_size_ = 0;
  int alignment_ = 0;
  int highlight_ = 0;
  double word_spacing_ = 0, char_spacing_ = 0;
  double hscale_ = 100;
  double rise_ = 0;
  double text_end_x_ = 0, text_end_y_ = 0;
  int line_cap_ = 0, line_join_ = 0;
  double line_width_ = 1;
  bool kerning_ = false;
  int default_precision_ = 4;
  int precision_ = 4;
  int render_mode_ = 0;
  std::string state_[kSlotCount];
  bool pending_[kSlotCount] = {};
};

}  // namespace veltrane::pdf
