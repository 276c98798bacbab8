/*
 * Describes TMergeSetting's fields to the TBaseSettings machinery. The constructor passes
 * olOpenZoomValue to Exclude, and Properties builds a table on the first call: the base properties
 * followed by one name and member pointer per field.
 */
#include "settings/merge_setting.h"

namespace veltrane::settings {

// olOpenZoomValue still appears in the table below but is named to Exclude here.
TMergeSetting::TMergeSetting() { Exclude("olOpenZoomValue"); }

const std::vector<PropertyInfo>& TMergeSetting::Properties() const {
  using C = TMergeSetting;
  // The lambda runs once, on the first call; every instance and every later call gets the same
  // vector, so nothing in it may depend on one object.
  static const std::vector<PropertyInfo> table = [] {
    auto t = BaseProperties();
    // Entries follow the base properties, in the order of the member declarations.
    t.insert(t.end(), {
        Prop("ifWatermark", &C::ifWatermark),
        Prop("ogMakeOddDocumentToEven", &C::ogMakeOddDocumentToEven),
        Prop("olHidetoolbar", &C::olHidetoolbar),
        Prop("olHidemenubar", &C::olHidemenubar),
        Prop("olHideWindowUI", &C::olHideWindowUI),
        Prop("olFitWindowToPage", &C::olFitWindowToPage),
        Prop("olCenterWindow", &C::olCenterWindow),
        Prop("olFullScreen", &C::olFullScreen),
        Prop("olDisplayDocumentTitle", &C::olDisplayDocumentTitle),
        Prop("olPageMode", &C::olPageMode),
        Prop("olOpenPage", &C::olOpenPage),
        Prop("olOpenZoom", &C::olOpenZoom),
        Prop("olOpenZoomValue", &C::olOpenZoomValue),
        Prop("otFromBookmark", &C::otFromBookmark),
        Prop("otInsertPage", &C::otInsertPage),
        Prop("otInsertPageName", &C::otInsertPageName),
        Prop("otTemplate", &C::otTemplate),
        Prop("otMaxLevel", &C::otMaxLevel),
        Prop("otLevelSizes", &C::otLevelSizes),
        Prop("otLevelColors", &C::otLevelColors),
        Prop("otLeft", &C::otLeft),
        Prop("otTop", &C::otTop),
        Prop("otRight", &C::otRight),
        Prop("otBottom", &C::otBottom),
        Prop("otGap", &C::otGap),
        Prop("oiDefaultDPI", &C::oiDefaultDPI),
    });
    return t;
  }();
  return table;
}

}  // namespace veltrane::settings
