/*
 * Gives TextWatermark its property table. The table holds the shared base properties, then the
 * text, font, shadow, tiling, margin and page-selection fields, then the link properties, then the
 * date and time settings. MarkGuid and wmSelected come last. Each entry pairs a name string with a
 * member pointer.
 */
#include "watermark/text_watermark.h"

namespace veltrane::watermark {

TextWatermark::TextWatermark() = default;

const std::vector<settings::PropertyInfo>& TextWatermark::Properties() const {
  using C = TextWatermark;
  // Built once, on the first call, and shared by every instance.
  static const std::vector<settings::PropertyInfo> table = [] {
    auto t = BaseProperties();
    // Some name strings differ in case from ShapeWatermark's, such as Position and PageNo here
    // against position and pageno there, because each class keeps its own table.
    t.insert(t.end(), {
        Prop("TextList", &C::TextList),
        Prop("Text", &C::Text),
        Prop<C>("PreViewImgStream", &C::PreviewImgStream),
        EnumProp<C, TWmUnit>("Unitofwm", &C::Unitofwm, 3),
        Prop<C>("Percentage", &C::Percentage),
        Prop("StandardFont", &C::StandardFont),
        Prop("fontname", &C::fontname),
        Prop("fontcolor", &C::fontcolor),
        RangedProp<C>("fontsize", &C::fontsize, -1000, 1000),
        RangedProp<C>("fontstyle", &C::fontstyle, 0, 15),
        Prop("highlight", &C::highlight),
        Prop("highlightColor", &C::highlightColor),
        Prop<C>("IsBackground", &C::IsBackground),
        RangedProp<C>("Opacity", &C::Opacity, 0, 255),
        Prop("Rotation", &C::Rotation),
        EnumProp<C, Twmlayout>("Layout", &C::Layout, 3),
        Prop("IsTile", &C::IsTile),
        RangedProp<C>("Tilew", &C::Tilew, -100000, 100000),
        RangedProp<C>("Tileh", &C::Tileh, -100000, 100000),
        EnumProp<C, TwmPosition>("Position", &C::Position, 9),
        DistanceProp<C>("marTop", &C::marTop),
        DistanceProp<C>("marLeft", &C::marLeft),
        DistanceProp<C>("marRight", &C::marRight),
        DistanceProp<C>("marBottom", &C::marBottom),
        Prop("Embed", &C::Embed),
        Prop("Shadowuse", &C::Shadowuse),
        RangedProp<C>("Shadowopacity", &C::Shadowopacity, 0, 255),
        Prop("shadowangle", &C::shadowangle),
        DistanceProp<C>("shadowdistance", &C::shadowdistance),
        Prop("shadowColor", &C::shadowColor),
        Prop<C>("PageNo", &C::PageNo),
        Prop<C>("PageRange", &C::PageRange),
        Prop<C>("PageOnlyEven", &C::PageOnlyEven),
        Prop<C>("PageOnlyOdd", &C::PageOnlyOdd),
    });
    auto links = LinkProperties<C>();
    t.insert(t.end(), links.begin(), links.end());
    // The date and time entries follow the link properties and come before the final MarkGuid and
    // wmSelected.
    t.insert(t.end(), {
        EnumProp<C, TDateMethod>("DTDateMethod", &C::DTDateMethod, 3),
        Prop("DTDateFormat", &C::DTDateFormat),
        EnumProp<C, TTimeMethod>("DTTimeMethod", &C::DTTimeMethod, 2),
        Prop("DtTimeFormat", &C::DtTimeFormat),
        Prop<C>("MarkGuid", &C::MarkGuid),
        Prop<C>("wmSelected", &C::wmSelected),
    });
    return t;
  }();
  return table;
}

}  // namespace veltrane::watermark
