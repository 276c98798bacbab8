/*
 * Builds the dynamic watermark's property table: the shared entries from BaseProperties first,
 * then its own, each stored name bound to a member, some limited to a range or an enum count. The
 * table is built on the first call, and every later call returns the same one.
 */
#include "watermark/live_watermark.h"

namespace veltrane::watermark {

TliveWatermark::TliveWatermark() = default;

const std::vector<settings::PropertyInfo>& TliveWatermark::Properties() const {
  using C = TliveWatermark;
  // A function-local static: the language runs this lambda only once, even when first calls come
  // from several threads at the same time.
  static const std::vector<settings::PropertyInfo> table = [] {
    auto t = BaseProperties();
    // The range on LiveFont matches the fonts Draw accepts (0-13), and the range on Opacity
    // matches what TransparencyOf clamps to.
    t.insert(t.end(), {
        Prop<C>("PreviewImgStream", &C::PreviewImgStream),
        Prop("LiveFormat", &C::LiveFormat),
        Prop("LiveposX", &C::LiveposX),
        Prop("LiveposY", &C::LiveposY),
        Prop("LiveBorder", &C::LiveBorder),
        Prop("BorderColor", &C::BorderColor),
        Prop("BorderWidth", &C::BorderWidth),
        Prop("BorderStyle", &C::BorderStyle),
        Prop("NeedFillColor", &C::NeedFillColor),
        Prop("BorderFillColor", &C::BorderFillColor),
        RangedProp<C>("LiveFont", &C::LiveFont, 0, 13),
        RangedProp<C>("LiveFontSize", &C::LiveFontSize, -1000, 1000),
        Prop("LiveFontColor", &C::LiveFontColor),
        EnumProp<C, TwmPosition>("Position", &C::Position, 9),
        Prop<C>("PageNo", &C::PageNo),
        Prop<C>("pagerange", &C::PageRange),
        Prop<C>("pageonlyeven", &C::PageOnlyEven),
        Prop<C>("pageonlyodd", &C::PageOnlyOdd),
        EnumProp<C, TWmUnit>("Unitofwm", &C::Unitofwm, 3),
        Prop<C>("percentage", &C::Percentage),
        DistanceProp<C>("marTop", &C::marTop),
        DistanceProp<C>("marLeft", &C::marLeft),
        DistanceProp<C>("marRight", &C::marRight),
        DistanceProp<C>("marBottom", &C::marBottom),
        RangedProp<C>("Opacity", &C::Opacity, 0, 255),
        Prop<C>("IsBackGround", &C::IsBackground),
        Prop<C>("MarkGuid", &C::MarkGuid),
        Prop<C>("wmSelected", &C::wmSelected),
    });
    return t;
  }();
  // A reference to the static table, so callers may keep it for as long as the program runs.
  return table;
}

}  // namespace veltrane::watermark
