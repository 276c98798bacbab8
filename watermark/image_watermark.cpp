/*
 * Gives ImageWatermark its table of stored properties, in this order: the base watermark
 * properties, then the picture, layout, size, opacity, rotation, position, margins and page
 * selection, then the link properties, then transparency, the GIF flag and identity. The table is
 * built once, on the first call, in a function-local static and shared by every instance.
 */
#include "watermark/image_watermark.h"

namespace veltrane::watermark {

ImageWatermark::ImageWatermark() = default;

const std::vector<settings::PropertyInfo>& ImageWatermark::Properties() const {
  using C = ImageWatermark;
  static const std::vector<settings::PropertyInfo> table = [] {
    auto t = BaseProperties();
    // The keys are the stored names exactly as written, including "ImageSteam" and
    // "PreViewImgSteam"; Opacity is held to the range 0..255.
    t.insert(t.end(), {
        EnumProp<C, TWmUnit>("Unitofwm", &C::Unitofwm, 3),
        Prop<C>("percentage", &C::Percentage),
        Prop("ImageSteam", &C::ImageSteam),
        Prop<C>("PreViewImgSteam", &C::PreviewImgStream),
        EnumProp<C, Twmlayout>("Layout", &C::Layout, 3),
        Prop("Istile", &C::Istile),
        Prop("imagewidth", &C::imagewidth),
        Prop("imageheight", &C::imageheight),
        Prop<C>("IsBackground", &C::IsBackground),
        RangedProp<C>("Opacity", &C::Opacity, 0, 255),
        Prop("Rotation", &C::Rotation),
        EnumProp<C, TwmPosition>("position", &C::Position, 9),
        DistanceProp<C>("marTop", &C::marTop),
        DistanceProp<C>("marLeft", &C::marLeft),
        DistanceProp<C>("marRight", &C::marRight),
        DistanceProp<C>("marBottom", &C::marBottom),
        Prop<C>("PageNo", &C::PageNo),
        Prop<C>("pagerange", &C::PageRange),
        Prop<C>("pageonlyeven", &C::PageOnlyEven),
        Prop<C>("pageonlyodd", &C::PageOnlyOdd),
    });
    auto links = LinkProperties<C>();
    t.insert(t.end(), links.begin(), links.end());
    t.insert(t.end(), {
        Prop("TransEnable", &C::TransEnable),
        Prop("TransColor", &C::TransColor),
        Prop("GifType", &C::GifType),
        Prop<C>("MarkGuid", &C::MarkGuid),
        Prop<C>("wmSelected", &C::wmSelected),
    });
    return t;
  }();
  return table;
}

}  // namespace veltrane::watermark
