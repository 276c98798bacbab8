/*
 * Builds the PDF-page watermark's property table: the shared entries from BaseProperties first,
 * then this watermark's own, each stored name bound to a member, some with a range or an enum
 * count.
 */
#include "watermark/pdf_watermark.h"

namespace veltrane::watermark {

PdfWatermark::PdfWatermark() = default;

const std::vector<settings::PropertyInfo>& PdfWatermark::Properties() const {
  using C = PdfWatermark;
  // A function-local static, built once on the first call and shared by every later call.
  static const std::vector<settings::PropertyInfo> table = [] {
    auto t = BaseProperties();
    // Opacity is limited to 0-255, the same range TransparencyOf clamps to. Layout and Position
    // take enum counts of 3 and 9.
    t.insert(t.end(), {
        Prop("curPage", &C::curPage),
        Prop<C>("PreviewImgStream", &C::PreviewImgStream),
        Prop<C>("percentage", &C::Percentage),
        EnumProp<C, TWmUnit>("UnitOfWm", &C::Unitofwm, 3),
        Prop("pdfsteam", &C::pdfsteam),
        RangedProp<C>("Opacity", &C::Opacity, 0, 255),
        Prop("allpage", &C::allpage),
        Prop("pdfpagerange", &C::pdfpagerange),
        Prop<C>("IsBackground", &C::IsBackground),
        EnumProp<C, Twmlayout>("Layout", &C::Layout, 3),
        Prop("pdfWidth", &C::pdfWidth),
        Prop("pdfheight", &C::pdfheight),
        EnumProp<C, TwmPosition>("position", &C::Position, 9),
        DistanceProp<C>("marTop", &C::marTop),
        DistanceProp<C>("marLeft", &C::marLeft),
        DistanceProp<C>("marRight", &C::marRight),
        DistanceProp<C>("marBottom", &C::marBottom),
        Prop<C>("Pageno", &C::PageNo),
        Prop<C>("pagerange", &C::PageRange),
        Prop<C>("pageonlyeven", &C::PageOnlyEven),
        Prop<C>("pageonlyodd", &C::PageOnlyOdd),
        Prop<C>("MarkGuid", &C::MarkGuid),
        Prop<C>("wmSelected", &C::wmSelected),
    });
    return t;
  }();
  // Every call returns the same table, so the reference stays valid for the life of the program.
  return table;
}

}  // namespace veltrane::watermark
