#pragma once
// Several-pages-per-sheet layout and the document-property histories.

#include "settings/base_settings.h"

namespace veltrane::settings {

class TAPPSettings : public TBaseSettings {
 public:
  TAPPSettings();
  ~TAPPSettings() override { SaveOnDestroy(); }
  const std::vector<PropertyInfo>& Properties() const override;

  int32_t PLayoutPageNum = 1;    // pages per sheet: 1, 2, 3, 4, 6, 9 or 16
  int32_t PLayoutPageOrder = 0;  // 0 across (rows first), 1 down (columns first)
  double PGutterSizeX = 0;       // inches
  double PGutterSizeY = 0;
  double PMarginLeft = 0;
  double PMarginRight = 0;
  double PMarginTop = 0;
  double PMarginBottom = 0;

  // Recent values, newest first, CR LF between lines, at most 8. Setting one adds to the list.
  const std::string& PPDFPropertyTitles() const { return titles_; }
  const std::string& PPDFPropertySubjects() const { return subjects_; }
  const std::string& PPDFPropertyAuthor() const { return authors_; }
  const std::string& PPDFPropertyKeywords() const { return keywords_; }
  void SetPPDFPropertyTitles(const std::string& value);
  void SetPPDFPropertySubjects(const std::string& value);
  void SetPPDFPropertyAuthor(const std::string& value);
  void SetPPDFPropertyKeywords(const std::string& value);

  std::string Applocation;  // the program's full path until a stored value replaces it

 private:
  static PropertyInfo History(const char* name, std::string TAPPSettings::*list,
                              void (TAPPSettings::*setter)(const std::string&));
  std::string titles_, subjects_, authors_, keywords_;
};

}  // namespace veltrane::settings
