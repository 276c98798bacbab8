#pragma once
// TfrmOption: the one window in which every conversion and output option is edited. It is
// created once and kept: Cancel closes it without storing, and the edited controls stay for the
// next OK. OK stores every page into the settings objects, the registry groups and the
// watermark files, under the settings lock, so a job starting meanwhile copies all or nothing
// of the change.
//
//   TfrmOption dialog(*settings::CurrentSettings());
//   dialog.ShowOn(TfrmOption::kLayoutPage);    // modal

#include <QDialog>

#include "app/output_settings.h"

class QTabWidget;

namespace veltrane::settings {
class ApplicationSettings;
}

namespace veltrane::ui {

class OptionBookmarkPage;
class OptionPageNumberPage;
class OptionPageSettingPage;
class OptionPropertiesPage;
class OptionSecurityPage;
class OptionStartUpPage;
class OptionTimeoutPage;
class OptionViewerPage;
class OptionWatermarkPage;
class TframeLayout;

class TfrmOption : public QDialog {
 public:
  // Tab order.
  enum Page {
    kPropertiesPage, kSecurityPage, kWatermarkPage, kViewerPage, kPageNumberPage, kPageSettingPage,
    kLayoutPage, kStartUpPage, kBookmarkPage, kTimeoutPage
  };

  explicit TfrmOption(settings::ApplicationSettings& settings, QWidget* parent = nullptr);
  ~TfrmOption() override;

  // Shows the dialog modally with `page` in front (-1: the page last shown); the dialog's result.
  int ShowOn(int page);
  // What every show does first: the language section again, the layout frame and the
  // properties page reloaded.
  void PrepareShow(int page);

  // OK: false (and the dialog stays open, nothing stored) when watermarks are switched on and
  // none is ticked; otherwise everything is stored.
  bool StoreAll();

  QTabWidget* Tabs() const { return tabs_; }
  OptionWatermarkPage* WatermarkPage() const { return watermark_; }
  TframeLayout* LayoutFrame() const { return layout_; }
  OptionPageNumberPage* PageNumberPage() const { return page_number_; }
  app::OutputSettings& Output() { return output_; }

  void accept() override;

 private:
  void LoadAll();
  void ApplyLanguage();

  settings::ApplicationSettings& settings_;
  app::OutputSettings output_;
  QTabWidget* tabs_;
  OptionPropertiesPage* properties_;
  OptionSecurityPage* security_;
  OptionWatermarkPage* watermark_;
  OptionViewerPage* viewer_;
  OptionPageNumberPage* page_number_;
  OptionPageSettingPage* page_setting_;
  TframeLayout* layout_;
  OptionStartUpPage* start_up_;
  OptionBookmarkPage* bookmark_;
  OptionTimeoutPage* timeout_;
};

}  // namespace veltrane::ui
