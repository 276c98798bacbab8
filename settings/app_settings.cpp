/*
 * Holds the layout and history settings: the constructor presets the program path, each history
 * setter feeds a recent-value list, and Properties() appends this class's entries after the
 * inherited ones so that load, save and Assign reach them. History entries differ from plain ones
 * in one way: loading passes the stored text through the adding setter, while Assign writes the
 * list directly.
 */
#include "settings/app_settings.h"

#include "platform/locations.h"
#include "settings/recent_values.h"

namespace veltrane::settings {

// Applocation starts as the program's own path, and LoadFromRegistry replaces it when a stored
// value exists because it is a published String property.
TAPPSettings::TAPPSettings() : Applocation(platform::ProgramFile().string()) {}

void TAPPSettings::SetPPDFPropertyTitles(const std::string& value) { AddRecentValue(value, titles_); }
void TAPPSettings::SetPPDFPropertySubjects(const std::string& value) { AddRecentValue(value, subjects_); }
void TAPPSettings::SetPPDFPropertyAuthor(const std::string& value) { AddRecentValue(value, authors_); }
void TAPPSettings::SetPPDFPropertyKeywords(const std::string& value) { AddRecentValue(value, keywords_); }

// A history property: loading goes through the adding setter, Assign copies the list as it is.
PropertyInfo TAPPSettings::History(const char* name, std::string TAPPSettings::*list,
                     void (TAPPSettings::*setter)(const std::string&)) {
  // The getter and the copier both work on the whole list member, and only the set entry goes
  // through the adding setter, so Assign reproduces the source's list instead of adding it to this
  // one as a new value.
  return {name, PropertyKind::String,
          [list](const TBaseSettings& s) {
            return PropertyValue(static_cast<const TAPPSettings&>(s).*list);
          },
          [setter](TBaseSettings& s, const PropertyValue& v) {
            (static_cast<TAPPSettings&>(s).*setter)(std::get<std::string>(v));
          },
          [list](TBaseSettings& s, const PropertyValue& v) {
            static_cast<TAPPSettings&>(s).*list = std::get<std::string>(v);
          }};
}

const std::vector<PropertyInfo>& TAPPSettings::Properties() const {
  using C = TAPPSettings;
  // The table is built on the first call and shared by every instance; the order here is the order
  // in which load, save and Assign walk the properties.
  static const std::vector<PropertyInfo> table = [] {
    auto t = BaseProperties();
    t.insert(t.end(), {
        Prop("PLayoutPageNum", &C::PLayoutPageNum),
        Prop("PLayoutPageOrder", &C::PLayoutPageOrder),
        Prop("PGutterSizeX", &C::PGutterSizeX),
        Prop("PGutterSizeY", &C::PGutterSizeY),
        Prop("PMarginLeft", &C::PMarginLeft),
        Prop("PMarginRight", &C::PMarginRight),
        Prop("PMarginTop", &C::PMarginTop),
        Prop("PMarginBottom", &C::PMarginBottom),
        History("PPDFPropertyTitles", &C::titles_, &C::SetPPDFPropertyTitles),
        History("PPDFPropertySubjects", &C::subjects_, &C::SetPPDFPropertySubjects),
        History("PPDFPropertyAuthor", &C::authors_, &C::SetPPDFPropertyAuthor),
        History("PPDFPropertyKeywords", &C::keywords_, &C::SetPPDFPropertyKeywords),
        Prop("Applocation", &C::Applocation),
    });
    return t;
  }();
  return table;
}

}  // namespace veltrane::settings
