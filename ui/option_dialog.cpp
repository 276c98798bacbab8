/*
 * Builds the options dialog. The constructor loads output_ and then creates ten pages, each bound
 * to either output_ or a part of settings_. It names each tab for the language file, wires up the
 * text and image watermark editors, applies the language and loads every page. Each show goes
 * through PrepareShow, which reapplies the language and reloads the layout frame and the
 * properties lists. OK runs StoreAll, which checks the watermark rule first and then stores every
 * page inside one settings lock. Message boxes appear only after that lock is released, and the
 * dialog closes only when StoreAll returns true.
 */
#include "ui/option_dialog.h"

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/settings_snapshot.h"
#include "settings/application_settings.h"
#include "settings/language.h"
#include "settings/run_at_logon.h"
#include "ui/frame_layout.h"
#include "ui/image_dialog.h"
#include "ui/language_widgets.h"
#include "ui/option_controls.h"
#include "ui/option_page_number_page.h"
#include "ui/option_page_setting_page.h"
#include "ui/option_properties_page.h"
#include "ui/option_run_pages.h"
#include "ui/option_security_page.h"
#include "ui/option_viewer_page.h"
#include "ui/option_watermark_page.h"
#include "ui/text_set_dialog.h"
#include "watermark/watermark.h"

namespace veltrane::ui {

TfrmOption::TfrmOption(settings::ApplicationSettings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
  setObjectName(QStringLiteral("frmOption"));
  setWindowTitle(tr("Options"));
  // The application-data folder, the registry groups and the watermark list with its marks.
  output_.Load();

  tabs_ = Named(new QTabWidget(this), "pcOption");
  tabs_->setUsesScrollButtons(false);  // every page's caption always readable
  // Pages are added in the order of the Page enum, so its values are tab indexes; adding or
  // reordering a page must keep the two in step.
  auto page = [this](QWidget* widget, const char* name, const QString& caption) {
    widget->setObjectName(QString::fromLatin1(name));
    tabs_->addTab(widget, caption);
  };
  properties_ = new OptionPropertiesPage(output_.properties, settings_.app, tabs_);
  page(properties_, "tsProperties", tr("&Properties"));
  security_ = new OptionSecurityPage(output_.security, tabs_);
  page(security_, "tsSecurity", tr("S&ecurity"));
  watermark_ = new OptionWatermarkPage(output_.watermarks, output_.watermark_files, settings_.merge, tabs_);
  page(watermark_, "tsWatermark", tr("&Watermark"));
  viewer_ = new OptionViewerPage(settings_.merge, tabs_);
  page(viewer_, "tsViewer", tr("&Viewer"));
  page_number_ = new OptionPageNumberPage(output_.page_number, tabs_);
  page(page_number_, "tsPageNumber", tr("Page &Number"));
  page_setting_ = new OptionPageSettingPage(settings_.security, tabs_);
  page(page_setting_, "tsPageSetting", tr("Pa&ge Setting"));
  layout_ = new TframeLayout(settings_.app, tabs_);
  page(layout_, "tsLayout", tr("Page &Layout"));
  start_up_ = new OptionStartUpPage(settings_.security, tabs_);
  page(start_up_, "tsStartUp", tr("&Start-Up "));
  bookmark_ = new OptionBookmarkPage(settings_.security, tabs_);
  page(bookmark_, "tsBookmark", tr("&Bookmark"));
  timeout_ = new OptionTimeoutPage(settings_.security, tabs_);
  page(timeout_, "tsTimeout", tr("&Timeout"));

  auto* buttons = new QDialogButtonBox(this);
  Named(buttons->addButton(tr("Ok"), QDialogButtonBox::AcceptRole), "btnOk")->setDefault(true);
  Named(buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole), "btnCancel");
  connect(buttons, &QDialogButtonBox::accepted, this, &TfrmOption::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TfrmOption::reject);
  auto* column = new QVBoxLayout(this);
  column->addWidget(tabs_, 1);
  column->addWidget(buttons);

  // Text and image watermarks have their editors; the other kinds none.
  watermark_->SetEditor([this](watermark::TWaterMark& entry, bool adding, QWidget* parent) {
    // Each editor returns true only when it was accepted; any kind other than text or image
    // returns false without opening anything.
    if (entry.Kind() == watermark::kImageKind) {
      TfrmImage editor(entry, adding, output_.watermarks.list, parent);
      return editor.exec() == QDialog::Accepted;
    }
    if (entry.Kind() != watermark::kTextKind) return false;
    TfrmTextSet editor(entry, adding, output_.watermarks.list,
                       output_.watermark_files.list_file.parent_path() / "FontList.txt", parent);
    return editor.exec() == QDialog::Accepted;
  });

  // ApplyLanguage runs first, so the viewer page has its zoom names before its Load runs.
  ApplyLanguage();
  LoadAll();
  tabs_->setCurrentIndex(kPropertiesPage);
}

TfrmOption::~TfrmOption() = default;

void TfrmOption::ApplyLanguage() {
  ApplyLanguageSection(*this, "frmOption");
  QStringList zoom;
  // Any "\r\n" pair inside a zoom name from the language file becomes "\n".
  for (const auto& name : settings::ZoomNames(settings::LanguageIni())) zoom << Qs(name).replace("\r\n", "\n");
  viewer_->SetZoomNames(zoom);
}

void TfrmOption::LoadAll() {
  properties_->Load();
  security_->Load();
  page_number_->Load();
  viewer_->Load();
  watermark_->Load();
  start_up_->Load();
  bookmark_->Load();
  timeout_->Load();
  page_setting_->Load();
  layout_->Load();
}

void TfrmOption::PrepareShow(int page) {
  ApplyLanguage();
  layout_->Load();
  properties_->ReloadLists();
  // An index outside the tabs, such as -1, leaves the page that was last in front.
  if (page >= 0 && page < tabs_->count()) tabs_->setCurrentIndex(page);
}

int TfrmOption::ShowOn(int page) {
  PrepareShow(page);
  return exec();
}

bool TfrmOption::StoreAll() {
  // This check runs before the lock and before any page stores, so a refusal changes nothing and
  // brings the watermark page to the front.
  if (watermark_->Switch() && !watermark_->AnyChecked()) {
    QMessageBox::warning(this, Qs(settings::LangString(159)), Qs(settings::LangString(158)));
    tabs_->setCurrentIndex(kWatermarkPage);
    return false;
  }
  bool report_auto_run = false, auto_run_ok = true;
  {
    // The lock is held for this block only; the result messages come after it, so no modal box is
    // open while the lock is held.
    auto lock = app::LockSettingsForChange();
    page_number_->Store();  // only when its three numbers are valid
    properties_->Store();
    security_->Store();
    viewer_->Store();
    settings_.merge.SaveToRegistry();
    // A DPI of 0 becomes 300 after the first save, and the second save below writes that value
    // too.
    if (settings_.merge.oiDefaultDPI == 0.0) settings_.merge.oiDefaultDPI = 300.0;
    watermark_->Store();
    // Saved again so that the switch is stored now, not only when the program ends.
    settings_.merge.SaveToRegistry();
    page_setting_->Store();
    start_up_->Store();
    bookmark_->Store();
    timeout_->Store();
    settings_.security.SaveToRegistry();
    // The logon result is taken inside the lock but reported only after the lock is released.
    auto_run_ok = settings::SetRunAtLogon(settings_.security.hAutoRun);
    report_auto_run = start_up_->AutoRunClicked();
    // The click flag is read and then cleared, so one click of the auto-run option reports at most
    // once.
    start_up_->ClearAutoRunClicked();
    layout_->Save();
  }
  if (report_auto_run) {
    if (!auto_run_ok)
      QMessageBox::critical(this, Qs(settings::LangString(130)), Qs(settings::LangString(155)));
    else if (tabs_->currentIndex() == kStartUpPage)
      QMessageBox::information(this, Qs(settings::LangString(130)), Qs(settings::LangString(154)));
  }
  return true;
}

void TfrmOption::accept() {
  // When StoreAll returns false, the dialog stays open with its edits intact.
  if (StoreAll()) QDialog::accept();
}

}  // namespace veltrane::ui
