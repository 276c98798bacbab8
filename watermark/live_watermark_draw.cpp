// TliveWatermark::Draw: a date field per selected page and the script that fills them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <random>
#include <stdexcept>

#include "pdf/content/engine.h"
#include "watermark/layer_style.h"
#include "watermark/live_watermark.h"
#include "watermark/live_watermark_script.h"
#include "watermark/page_selection.h"
#include "watermark/placement.h"
#include "watermark/text_macros.h"

namespace veltrane::watermark {
namespace {

// How many random numbers FreeLivePrefix tries before it gives up and returns an empty prefix.
constexpr int kPrefixDraws = 1000;

}  // namespace

std::string FreeLivePrefix(pdf::TPDFEngine& engine, const std::function<int()>& draw) {
  for (int attempt = 0; attempt < kPrefixDraws; ++attempt) {
    char prefix[32];
    // 32 bytes hold "mydate", 15 zero-padded digits and the terminator; for example, 42 gives
    // "mydate000000000000042". The clamp keeps any draw outside 0-99998 within the 15 digits.
    std::snprintf(prefix, sizeof prefix, "mydate%015d", std::clamp(draw(), 0, 99998));
    // The check uses the prefix followed by "_", the form every field name takes (prefix_p), and 0
    // means the name is free.
    if (engine.FormFieldNameTaken(std::string(prefix) + "_") == 0) return prefix;
  }
  return "";
}

// The origin is saved first and restored on every return, including the early one when no prefix
// is free. The script is written only after the page loop, once the fields it fills exist.
bool TliveWatermark::Draw(pdf::TPDFEngine& engine, const ApplyContext& context) const {
  const int origin = engine.GetOrigin();
  engine.SetMeasurementUnits(0);
  engine.SetOrigin(1);
  const int count = engine.PageCount();
  const std::vector<bool> selected = SelectPages({PageNo, PageRange, PageOnlyOdd, PageOnlyEven}, context.global, count);
  std::random_device random;
  // Draws are already within 0-99998, so the clamp in FreeLivePrefix never changes them here.
  std::uniform_int_distribution<int> number(0, 99998);
  const std::string prefix = FreeLivePrefix(engine, [&] { return number(random); });
  if (prefix.empty()) {
    context.Log("Veltrane:-Dynamic watermark: no free field name left in " + context.filePath);
    engine.SetOrigin(origin);
    return false;
  }
  // A value outside 0-13 falls back to font 0, and that same number is used for measuring and for
  // every field.
  const int font = LiveFont >= 0 && LiveFont <= 13 ? LiveFont : 0;
  engine.SelectFont(engine.AddStandardFont(font));
  engine.SetTextSize(LiveFontSize);

  // Every field has the size of the date as it reads now, which the script's dates match.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The sample uses the local time now, with document macros expanded, so the field is as wide as
  // a date read today.
  const std::string sample = ExpandDocumentMacros(LiveSampleText(LiveFormat, local), &engine, "");
  // Fonts 8 and 9 get 5 points of padding, the others 2.
  const double w = engine.GetTextWidthUtf8(sample) + (font == 8 || font == 9 ? 5 : 2);
  const double h = engine.GetTextHeight() + 2;
  const Rgb text = SplitColor(LiveFontColor == -1 ? 0 : LiveFontColor);
  const Rgb border = SplitColor(BorderColor), fill = SplitColor(BorderFillColor);
  // Border styles 2 and 3 take three times the border width. For example, width 1 with style 2
  // gives 3, which moves the field 3 up and left and makes it 3 larger.
  const double allowance = BorderStyle == 2 || BorderStyle == 3 ? 3.0 * BorderWidth : BorderWidth;

  for (int p = 1; p <= count; ++p) {
    // selected is indexed 1..count. A page the engine cannot select gets no field, so the script's
    // null check skips it.
    if (!selected[static_cast<size_t>(p)] || engine.SelectPage(p) != 1) continue;
    // Rotation 0 keeps the page placement unturned; the field itself is turned later from
    // effectiveRotation.
    const auto place = PlacePage(engine, {marTop, marLeft, marRight, marBottom}, 0, Position, context);
    if (!place) continue;
    // The name prefix_p is what the script builds from its loop counter i.
    const int field = engine.NewFormField(prefix + "_" + std::to_string(p), 1);
    if (field == 0) continue;
    engine.SetFormFieldStandardFont(field, font);
    engine.SetFormFieldTextSize(field, LiveFontSize);
    engine.SetFormFieldColor(field, text.red, text.green, text.blue);
    if (LiveBorder) {
      engine.SetFormFieldBorderColor(field, border.red, border.green, border.blue);
      engine.SetFormFieldBorderStyle(field, BorderStyle, BorderWidth, 1, 2);
      if (NeedFillColor) engine.SetFormFieldBackgroundColor(field, fill.red, fill.green, fill.blue);
    }
    // A stamp the reader could type over would not prove anything.
    engine.SetFormFieldReadOnly(field, 1);
    const bool turned = place->rotation == 90 || place->rotation == 270;
    // At a quarter turn of 90 or 270, width and height swap, so the grid cell fits the turned
    // field.
    const double bw = turned ? h : w, bh = turned ? w : h;
    const Point corner = GridCell(place->area, place->effectivePosition, bw, bh);
    const double x = corner.x + LiveposX, y = corner.y + LiveposY;
    engine.SetFormFieldBounds(field, x - allowance, y - allowance, bw + allowance, bh + allowance);
    // Positions are grouped in threes: for example, 4 / 3 gives alignment 1.
    engine.SetFormFieldAlignment(field, place->effectivePosition / 3);
    engine.SetFormFieldRotation(field, place->effectiveRotation);
  }
  // Nothing after this uses page coordinates, so the origin can be restored before the script is
  // built.
  engine.SetOrigin(origin);

  // Macros are expanded in the format before the patterns become util.printd calls, so the script
  // carries their text as fixed literals.
  const std::string expression = LiveDateExpression(ExpandDocumentMacros(LiveFormat, &engine, ""));
  std::string script = engine.GetOpenActionJavaScript();
  // A script that ends mid-line would run into ours.
  if (!script.empty() && script.back() != '\n' && script.back() != '\r') script += "\r\n";
  script += LiveWatermarkScript(count, prefix, expression);
  // Here failure throws rather than returning false, and the fields added above stay in the
  // document.
  if (engine.SetOpenActionJavaScript(script) != 1) throw std::runtime_error("Assertion failure");
  return true;
}

}  // namespace veltrane::watermark
