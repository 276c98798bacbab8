/*
 * Gives ShapeWatermark its property table. The table holds the shared base properties, then the
 * shape's own fields, then the link properties, with MarkGuid and wmSelected last. Each entry
 * pairs a name string with a member pointer.
 */
#include "watermark/shape_watermark.h"

namespace veltrane::watermark {

ShapeWatermark::ShapeWatermark() = default;

const std::vector<settings::PropertyInfo>& ShapeWatermark::Properties() const {
  using C = ShapeWatermark;
  // The lambda builds the table once, on the first call, and every instance then shares it, since
  // its entries hold member pointers rather than values.
  static const std::vector<settings::PropertyInfo> table = [] {
    auto t = BaseProperties();
    // The name strings are taken exactly as written, case and spelling included, so editing one
    // changes the name the table gives that field.
    t.insert(t.end(), {
        Prop<C>("PreViewImgSteam", &C::PreviewImgStream),
        EnumProp<C, TshapeType>("Shapetype", &C::Shapetype, 3),
        Prop("ShapeWidth", &C::ShapeWidth),
        Prop("ShapeHeight", &C::ShapeHeight),
        Prop("IsTitle", &C::IsTitle),
        EnumProp<C, Twmlayout>("Layout", &C::Layout, 3),
        RangedProp<C>("Opacity", &C::Opacity, 0, 255),
        Prop("Rotation", &C::Rotation),
        Prop<C>("IsBackground", &C::IsBackground),
        EnumProp<C, TwmPosition>("position", &C::Position, 9),
        Prop<C>("percentage", &C::Percentage),
        EnumProp<C, TWmUnit>("Unitofwm", &C::Unitofwm, 3),
        DistanceProp<C>("marTop", &C::marTop),
        DistanceProp<C>("marLeft", &C::marLeft),
        DistanceProp<C>("marRight", &C::marRight),
        DistanceProp<C>("marBottom", &C::marBottom),
        Prop("FillColor", &C::FillColor),
        Prop("Fill", &C::Fill),
        Prop("LineColor", &C::LineColor),
        Prop("LineWeight", &C::LineWeight),
        EnumProp<C, TDashStyle>("lineDashStyle", &C::lineDashStyle, 4),
        DistanceProp<C>("ArcRadius", &C::ArcRadius),
        Prop<C>("pageno", &C::PageNo),
        Prop<C>("pagerange", &C::PageRange),
        Prop<C>("pageonlyeven", &C::PageOnlyEven),
        Prop<C>("pageonlyodd", &C::PageOnlyOdd),
    });
    auto links = LinkProperties<C>();
    t.insert(t.end(), links.begin(), links.end());
    // These are appended after the link properties, so these two always end the table.
    t.insert(t.end(), {
        Prop<C>("MarkGuid", &C::MarkGuid),
        Prop<C>("wmSelected", &C::wmSelected),
    });
    return t;
  }();
  return table;
}

}  // namespace veltrane::watermark
