#pragma once
// The link annotation that text, image and shape watermarks may lay over what they draw.

#include <string>

#include "watermark/watermark_settings.h"

namespace veltrane::pdf {
class TPDFEngine;
}

namespace veltrane::watermark {

class TLinkedWatermarkSettings : public TWatermarkSettings {
 public:
  bool LinkAdd = false;
  bool LinkIsWeb = true;
  std::string LinkWeb;
  bool LinkIsPage = false;
  int32_t LinkPage = 1;  // negative counts from the end: -1 is the last page
  TlinkPageMethod linkPageMethod = lp_none;
  int32_t linkPageCount = 1;
  bool LinkIsFile = false;
  std::string LinkFile;
  int32_t LinkFilePage = 1;
  bool LinkBorder = false;
  bool LinkOpenNew = true;

  // Adds each switched-on link over the rectangle (engine units, top-left origin) of `page`.
  // False when the engine refused one.
  bool AddLinks(pdf::TPDFEngine& engine, int page, double left, double top, double width, double height) const;

 protected:
  // The twelve link entries of the table, in their published order.
  template <class C>
  static std::vector<settings::PropertyInfo> LinkProperties();
};

template <class C>
std::vector<settings::PropertyInfo> TLinkedWatermarkSettings::LinkProperties() {
  return {
      Prop<C>("LinkAdd", &C::LinkAdd),
      Prop<C>("LinkIsWeb", &C::LinkIsWeb),
      Prop<C>("LinkWeb", &C::LinkWeb),
      Prop<C>("LinkIsPage", &C::LinkIsPage),
      Prop<C>("LinkPage", &C::LinkPage),
      EnumProp<C, TlinkPageMethod>("linkPageMethod", &C::linkPageMethod, 4),
      Prop<C>("linkPageCount", &C::linkPageCount),
      Prop<C>("LinkIsFile", &C::LinkIsFile),
      Prop<C>("LinkFile", &C::LinkFile),
      Prop<C>("LinkFilePage", &C::LinkFilePage),
      Prop<C>("LinkBorder", &C::LinkBorder),
      Prop<C>("LinkOpenNew", &C::LinkOpenNew),
  };
}

}  // namespace veltrane::watermark
