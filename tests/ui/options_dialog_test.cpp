// The options dialog against the registry store: what OK writes, what the next start shows,
// Cancel, the enabling rules and the checks with their messages.
#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <fstream>
#include <memory>
#include <sstream>

#include "app/output_settings_watermarks.h"
#include "platform/registry.h"
#include "postprocess/page_number.h"
#include "postprocess/properties.h"
#include "postprocess/security.h"
#include "settings/application_settings.h"
#include "settings/language.h"
#include "settings/run_at_logon.h"
#include "settings/text_codec.h"
#include "tests/ui/gui_test_support.h"
#include "tests/ui/language_test_support.h"
#include "ui/image_dialog.h"
#include "ui/option_dialog.h"
#include "ui/option_page_number_page.h"
#include "ui/option_page_number_preview.h"
#include "ui/option_watermark_page.h"
#include "watermark/image_watermark.h"

using veltrane::settings::ApplicationSettings;
using veltrane::testing::AnswerNextBox;
using veltrane::testing::SeenBox;
using veltrane::ui::TfrmOption;
namespace platform = veltrane::platform;

namespace {

// Returns nullopt when the key cannot be opened, so a test can tell "nothing stored" (has_value
// false) apart from a stored value. The callers' value_or(9) uses a number none of the checks
// expect, so a missing value fails the comparison instead of passing.
std::optional<uint32_t> DWord(const char* key, const char* name) {
  platform::Registry reg(platform::Hive::CurrentUser);
  if (!reg.OpenKeyReadOnly(key)) return std::nullopt;
  return reg.ReadDWord(name);
}
// Same as DWord but for string values. Callers pass value_or("") so a missing string never equals
// the expected text.
std::optional<std::string> String(const char* key, const char* name) {
  platform::Registry reg(platform::Hive::CurrentUser);
  if (!reg.OpenKeyReadOnly(key)) return std::nullopt;
  return reg.ReadString(name);
}
// Reads the whole file in binary mode. If the file cannot be opened, the copy into the stream
// fails and the result is empty, which counts as zero lines in checkMarksAlwaysFollowTheList.
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Short names for the registry keys the assertions read. Each must be the same key the dialog
// writes, or the checks read nothing and see only the fallback values.
constexpr const char* kSetting = veltrane::settings::kSettingsKey;
constexpr const char* kSecurity = veltrane::postprocess::kSecurityKey;
constexpr const char* kPageNumber = veltrane::postprocess::kPageNumberRegistryKey;
constexpr const char* kProperties = veltrane::postprocess::kPropertiesKey;

// One program start: the settings objects and the dialog, as the program creates them.
struct Start {
  // settings is built first because the dialog is constructed with a reference to it. This works
  // because settings is also declared first below.
  Start() : settings(std::make_unique<ApplicationSettings>()), dialog(std::make_unique<TfrmOption>(*settings)) {}
  // The dialog holds a reference to the settings, so it has to go before them.
  ~Start() {
    dialog.reset();
    settings.reset();  // saves, as the end of the program does
  }
  // Looks a control up by object name and type. qFatal stops the run and names the control, so a
  // renamed widget shows up as one clear message.
  template <class W>
  W* Get(const char* name) const {
    W* w = dialog->findChild<W*>(QString::fromLatin1(name));
    if (!w) qFatal("no control %s", name);
    return w;
  }
  // Declared before dialog so the member order matches the construction order the constructor
  // relies on.
  std::unique_ptr<ApplicationSettings> settings;
  std::unique_ptr<TfrmOption> dialog;
};

}  // namespace

// Each private slot is one test; Qt runs initTestCase once, then init and cleanup around every
// test function.
class OptionsDialogTest : public QObject {
  Q_OBJECT
  std::unique_ptr<veltrane::testing::GuiHome> home_;

 private slots:
  // The language is loaded once for the whole run. LangString lookups in the message and caption
  // checks depend on it.
  void initTestCase() { veltrane::settings::LoadLanguage(); }
  // A new GuiHome for every test function; home_->Path() gives the image test a folder to write
  // its picture into.
  void init() { home_ = std::make_unique<veltrane::testing::GuiHome>(); }
  void cleanup() { home_.reset(); }

  // A second language file whose every dialog text starts with "Ж": no text of the dialog keeps
  // its built-in English.
  void secondLanguageChangesTheWholeDialog() {
    // The marked language covers the dialog's sections. It is released after the inner block has
    // destroyed the Start, so the dialog and the settings save finish while it is still in place.
    auto marked = std::make_unique<veltrane::testing::MarkedLanguage>(
        "VeltraneGuiTest", std::set<std::string>{"[frmOption]", "[Zoom]", "[WatermarkTypes]"});
    // Every unmarked text is collected rather than failing on the first one, so a single run lists
    // all of them.
    QStringList english_left;
    {
      Start s;
      const QString mark = QString::fromUtf8("Ж");
      // Empty texts are skipped; any other text without the mark is recorded as "where: text",
      // e.g. "tab: &Properties".
      auto check = [&](const QString& where, const QString& shown) {
        if (!shown.isEmpty() && !shown.startsWith(mark)) english_left << where + ": " + shown;
      };
      check("window", s.dialog->windowTitle());
      for (int i = 0; i < s.dialog->Tabs()->count(); ++i) check("tab", s.dialog->Tabs()->tabText(i));
      // Qt's own internal buttons (named "qt_...") and unnamed buttons are not dialog texts and
      // are skipped.
      for (auto* w : s.dialog->findChildren<QAbstractButton*>())
        if (!w->objectName().startsWith("qt_") && !w->objectName().isEmpty()) check(w->objectName(), w->text());
      for (auto* w : s.dialog->findChildren<QLabel*>()) check(w->objectName(), w->text());
      for (auto* w : s.dialog->findChildren<QGroupBox*>()) check(w->objectName(), w->title());
      for (auto* a : s.dialog->findChildren<QAction*>())
        if (!a->objectName().isEmpty()) check(a->objectName(), a->text());
      // Each item of every non-editable combo box counts as a caption.
      for (auto* c : s.dialog->findChildren<QComboBox*>()) {
        // Numbers and font names are not words of a language.
        if (c->isEditable() || QStringList{"cmbFont", "cmbBookmarkLevel", "cmbNumPerPage"}.contains(c->objectName()))
          continue;
        for (int i = 0; i < c->count(); ++i) check(c->objectName(), c->itemText(i));
      }
      auto* list = s.Get<QTreeWidget>("lvWatermark");
      for (int i = 0; i < list->columnCount(); ++i) check("lvWatermark", list->headerItem()->text(i));
      // Without at least one entry the caption loop below would check nothing and pass trivially.
      QVERIFY(list->topLevelItemCount() > 0);  // the sample list: its type captions too
      // Column 1 holds the type caption (the image test reads "Image" there).
      for (int i = 0; i < list->topLevelItemCount(); ++i) check("lvWatermark type", list->topLevelItem(i)->text(1));
    }
    marked.reset();
    QVERIFY2(english_left.isEmpty(), qPrintable(english_left.join("\n")));
  }

  // Captions are compared exactly, mnemonics and the trailing space of "&Start-Up " included. A
  // fresh dialog opens on the first tab.
  void tabsInOrder() {
    Start s;
    const QStringList expected = {"&Properties", "S&ecurity", "&Watermark", "&Viewer", "Page &Number",
                                  "Pa&ge Setting", "Page &Layout", "&Start-Up ", "&Bookmark", "&Timeout"};
    QCOMPARE(s.dialog->Tabs()->count(), expected.size());
    for (int i = 0; i < expected.size(); ++i) QCOMPARE(s.dialog->Tabs()->tabText(i), expected[i]);
    QCOMPARE(s.dialog->Tabs()->currentIndex(), 0);
  }

  // Every page edited, OK, then the registry values and what the next start shows.
  void okStoresEveryPageAndNextStartShowsIt() {
    {
      // First start: every page is edited, OK is applied, and the registry is checked while the
      // dialog still exists.
      Start s;
      s.Get<QComboBox>("edtTitle")->setEditText("Quarterly report");
      s.Get<QComboBox>("edtAuthor")->setEditText("Ana Ruiz");
      s.Get<QCheckBox>("cbSecurity")->setChecked(true);
      s.Get<QCheckBox>("cbOpenPassword")->setChecked(true);
      s.Get<QLineEdit>("edtOpenPassword")->setText("öffnen");
      s.Get<QCheckBox>("cbPermission")->setChecked(true);
      s.Get<QLineEdit>("edtPermissionPassword")->setText("owner");
      s.Get<QComboBox>("cmbPrintAllow")->setCurrentIndex(1);
      s.Get<QComboBox>("cmbChangesAllow")->setCurrentIndex(3);
      s.Get<QCheckBox>("cbCopyContent")->setChecked(true);
      s.Get<QComboBox>("cmbPageMode")->setCurrentIndex(2);
      s.Get<QComboBox>("cmbOpenZoom")->setCurrentIndex(2);
      s.Get<QLineEdit>("edtOpenPage")->setText("3");
      s.Get<QCheckBox>("cbFullScreen")->setChecked(true);
      s.Get<QCheckBox>("cbHideMenuBar")->setChecked(true);
      s.Get<QCheckBox>("cbPageNumber")->setChecked(true);
      s.Get<QLineEdit>("edtPageBegin")->setText("2");
      s.Get<QLineEdit>("edtPageEnd")->setText("40");
      s.Get<QLineEdit>("edtOffset")->setText("5");
      s.Get<QComboBox>("cmbNumberType")->setCurrentIndex(2);
      s.Get<QComboBox>("cmbPosition")->setCurrentIndex(2);
      s.Get<QLineEdit>("edtPrefix")->setText("Page ");
      s.Get<QComboBox>("cmbFont")->setCurrentIndex(4);  // Helvetica
      s.Get<QComboBox>("cmbSize")->setEditText("14");
      s.Get<QCheckBox>("cbApplyPageSetting")->setChecked(true);
      s.Get<QRadioButton>("rbRange")->setChecked(true);
      s.Get<QLineEdit>("edtFrom")->setText("9");
      s.Get<QLineEdit>("edtTo")->setText("4");
      s.Get<QRadioButton>("rbLandscape")->setChecked(true);
      s.Get<QComboBox>("cmbPrint")->setCurrentIndex(1);
      s.Get<QComboBox>("cmbPaperSize")->setCurrentIndex(3);
      s.Get<QSpinBox>("edtPageMarginTop")->setValue(20);
      s.Get<QComboBox>("cmbNumPerPage")->setCurrentText("6");
      s.Get<QRadioButton>("cmbOrderDown")->setChecked(true);
      // edtGutterX is looked up with findChild directly, not through Get.
      s.dialog->findChild<QLineEdit*>("edtGutterX")->setText("0.25");
      s.Get<QRadioButton>("rbHotFolderMode")->setChecked(true);
      s.Get<QCheckBox>("cbBookmark")->setChecked(true);
      s.Get<QComboBox>("cmbBookmarkLevel")->setCurrentIndex(4);
      s.Get<QSpinBox>("edtTimeout")->setValue(300);
      // StoreAll returns true only when the dialog's checks pass; a false here would mean none of
      // the values below were written.
      QVERIFY(s.dialog->StoreAll());

      QCOMPARE(String(kProperties, "Title").value_or(""), std::string("Quarterly report"));
      QCOMPARE(String(kProperties, "Author").value_or(""), std::string("Ana Ruiz"));
      // The title is also written under the settings key as PPDFPropertyTitles, not only under the
      // properties key.
      QCOMPARE(String(kSetting, "PPDFPropertyTitles").value_or(""), std::string("Quarterly report"));
      QCOMPARE(DWord(kSecurity, "Security").value_or(9), 1u);
      // The open password must not appear in clear in the registry, yet DecodeText must give back
      // exactly the typed text.
      const std::string stored = String(kSecurity, "OpenPassword").value_or("");
      QVERIFY(stored.find("öffnen") == std::string::npos);  // never in clear
      QCOMPARE(veltrane::settings::DecodeText(stored), std::string("öffnen"));
      QCOMPARE(DWord(kSecurity, "PrintAllow").value_or(9), 1u);
      // The stored number is not always the combo index: index 3 here is expected as 6, so the
      // mapping must stay in step with the reading side.
      QCOMPARE(DWord(kSecurity, "ChangesAllow").value_or(9), 6u);
      QCOMPARE(DWord(kSecurity, "CopyContent").value_or(9), 1u);
      QCOMPARE(DWord(kSetting, "olPageMode").value_or(9), 2u);
      QCOMPARE(DWord(kSetting, "olOpenZoom").value_or(9), 2u);
      QCOMPARE(DWord(kSetting, "olOpenPage").value_or(9), 3u);
      QCOMPARE(DWord(kSetting, "olFullScreen").value_or(9), 1u);
      QCOMPARE(DWord(kPageNumber, "PageNumber").value_or(9), 1u);
      QCOMPARE(DWord(kPageNumber, "PageBegin").value_or(9), 2u);
      QCOMPARE(DWord(kPageNumber, "PageEnd").value_or(9), 40u);
      QCOMPARE(DWord(kPageNumber, "Offset").value_or(9), 5u);
      // Index 2 of cmbNumberType is stored as 3, and index 2 of cmbPosition as 5.
      QCOMPARE(DWord(kPageNumber, "Type").value_or(9), 3u);
      QCOMPARE(DWord(kPageNumber, "Postion").value_or(9), 5u);
      QCOMPARE(String(kPageNumber, "FontName").value_or(""), std::string("Helvetica"));
      QCOMPARE(DWord(kPageNumber, "FontSize").value_or(9), 14u);
      QCOMPARE(DWord(kSetting, "hifPagerange").value_or(9), 1u);
      QCOMPARE(DWord(kSetting, "hPagerange").value_or(9), 1u);
      // The range 9 to 4 entered above is stored as From 4, To 9, and the next start shows 4 in
      // edtFrom.
      QCOMPARE(DWord(kSetting, "hPrintFrom").value_or(9), 4u);  // sorted
      QCOMPARE(DWord(kSetting, "hPrintTo").value_or(9), 9u);
      // The landscape choice is stored as 0.
      QCOMPARE(DWord(kSetting, "hOrientation").value_or(9), 0u);
      QCOMPARE(DWord(kSetting, "hPrint").value_or(9), 1u);
      QCOMPARE(DWord(kSetting, "hPapersize").value_or(9), 3u);
      QCOMPARE(DWord(kSetting, "hmargtop").value_or(9), 20u);
      QCOMPARE(DWord(kSetting, "PLayoutPageNum").value_or(9), 6u);
      QCOMPARE(DWord(kSetting, "PLayoutPageOrder").value_or(9), 1u);
      QCOMPARE(String(kSetting, "PGutterSizeX").value_or(""), std::string("0.25"));
      // Hot folder mode is stored as 2.
      QCOMPARE(DWord(kSetting, "hAutoRuntype").value_or(9), 2u);
      QCOMPARE(DWord(kSetting, "hBookmarkEanbled").value_or(9), 1u);
      QCOMPARE(DWord(kSetting, "hBookmarkLevel").value_or(9), 4u);
      QCOMPARE(DWord(kSetting, "hTimeout").value_or(9), 300u);
    }
    // A second start after the first has been destroyed, so every control below is filled only
    // from what was stored.
    Start next;
    QCOMPARE(next.Get<QComboBox>("edtTitle")->currentText(), QString("Quarterly report"));
    // The dialog shows the decoded password, not the stored text.
    QCOMPARE(next.Get<QLineEdit>("edtOpenPassword")->text(), QString("öffnen"));
    QCOMPARE(next.Get<QComboBox>("cmbChangesAllow")->currentIndex(), 3);
    QCOMPARE(next.Get<QComboBox>("cmbOpenZoom")->currentIndex(), 2);
    QVERIFY(next.Get<QCheckBox>("cbHideMenuBar")->isChecked());
    QCOMPARE(next.Get<QComboBox>("cmbNumberType")->currentIndex(), 2);
    QCOMPARE(next.Get<QComboBox>("cmbFont")->currentText(), QString("Helvetica"));
    QCOMPARE(next.Get<QLineEdit>("edtFrom")->text(), QString("4"));
    QVERIFY(next.Get<QRadioButton>("rbLandscape")->isChecked());
    QCOMPARE(next.Get<QComboBox>("cmbNumPerPage")->currentText(), QString("6"));
    QVERIFY(next.Get<QRadioButton>("cmbOrderDown")->isChecked());
    QCOMPARE(next.dialog->findChild<QLineEdit*>("edtGutterX")->text(), QString("0.25"));
    QVERIFY(next.Get<QRadioButton>("rbHotFolderMode")->isChecked());
    QCOMPARE(next.Get<QComboBox>("cmbBookmarkLevel")->currentIndex(), 4);
    QCOMPARE(next.Get<QSpinBox>("edtTimeout")->value(), 300);
  }

  // Cancel stores nothing; the edits stay, and the next OK stores them.
  void cancelKeepsEditsForTheNextOk() {
    // Cancel stores nothing but leaves the edited controls as they are.
    Start s;
    s.Get<QComboBox>("edtTitle")->setEditText("Changed");
    s.Get<QSpinBox>("edtTimeout")->setValue(120);
    s.dialog->reject();
    // After reject the title is absent from the registry and the settings object still holds the
    // default timeout of 60.
    QVERIFY(!String(kProperties, "Title").has_value());
    QCOMPARE(s.settings->security.hTimeout, 60);
    // PrepareShow runs before the next OK, as when the dialog is opened again. The edits made
    // before Cancel must survive it and be written by StoreAll.
    s.dialog->PrepareShow(-1);
    QVERIFY(s.dialog->StoreAll());
    QCOMPARE(String(kProperties, "Title").value_or(""), std::string("Changed"));
    QCOMPARE(DWord(kSetting, "hTimeout").value_or(0), 120u);
  }

  // Each row pairs a check box with the controls whose enabled state must follow it.
  void enablingRules_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QStringList>("followers");
    QTest::newRow("bookmark") << "cbBookmark" << QStringList{"cmbBookmarkLevel", "lblBookmarkLevel"};
    QTest::newRow("security") << "cbSecurity" << QStringList{"cbOpenPassword", "cbPermission"};
    QTest::newRow("page setting") << "cbApplyPageSetting" << QStringList{"gbPageRange", "cmbPaperSize", "edtPageMarginTop"};
    QTest::newRow("watermarks") << "ifWatermark" << QStringList{"lvWatermark", "tbWatermark"};
  }
  void enablingRules() {
    QFETCH(QString, box);
    QFETCH(QStringList, followers);
    Start s;
    auto* check = s.Get<QCheckBox>(box.toLatin1().constData());
    // The sequence true, false, true checks both directions, including enabling again after a
    // disable.
    for (bool on : {true, false, true}) {
      check->setChecked(on);
      for (const QString& name : followers)
        QVERIFY2(s.dialog->findChild<QWidget*>(name)->isEnabled() == on, qPrintable(name));
    }
  }

  // The password controls need both the outer cbSecurity box and their own box.
  void securityPasswordsNeedTheirBoxes() {
    Start s;
    s.Get<QCheckBox>("cbSecurity")->setChecked(true);
    auto* open = s.Get<QCheckBox>("cbOpenPassword");
    auto* permission = s.Get<QCheckBox>("cbPermission");
    open->setChecked(false);
    permission->setChecked(false);
    // With both inner boxes off, the open-password edit and the permission controls are disabled
    // even though security is on.
    QVERIFY(!s.Get<QLineEdit>("edtOpenPassword")->isEnabled());
    QVERIFY(!s.Get<QComboBox>("cmbPrintAllow")->isEnabled());
    open->setChecked(true);
    QVERIFY(s.Get<QLineEdit>("edtOpenPassword")->isEnabled());
    permission->setChecked(true);
    for (const char* name : {"edtPermissionPassword", "cmbPrintAllow", "cmbChangesAllow", "cbCopyContent"})
      QVERIFY2(s.dialog->findChild<QWidget*>(name)->isEnabled(), name);
    // Turning security off disables both password edits while their own boxes stay ticked.
    s.Get<QCheckBox>("cbSecurity")->setChecked(false);
    QVERIFY(!s.Get<QLineEdit>("edtOpenPassword")->isEnabled());
    QVERIFY(!s.Get<QLineEdit>("edtPermissionPassword")->isEnabled());
  }

  // The range edits are enabled only when rbRange is chosen; updTo is the spin box that goes with
  // the To edit.
  void rangeNeedsRangeChoice() {
    Start s;
    s.Get<QCheckBox>("cbApplyPageSetting")->setChecked(true);
    s.Get<QRadioButton>("rbAllPages")->setChecked(true);
    QVERIFY(!s.Get<QLineEdit>("edtFrom")->isEnabled());
    s.Get<QRadioButton>("rbRange")->setChecked(true);
    QVERIFY(s.Get<QLineEdit>("edtFrom")->isEnabled());
    QVERIFY(s.Get<QSpinBox>("updTo")->isEnabled());
  }

  // Watermarks on and none ticked: the warning, the watermark page in front, nothing stored and
  // nothing of the other pages lost.
  void watermarksOnWithoutTickWarnsAndKeepsEdits() {
    // An edit on another page is made first, so the test can show a refused OK loses nothing.
    Start s;
    s.Get<QComboBox>("edtTitle")->setEditText("Kept");
    s.Get<QCheckBox>("ifWatermark")->setChecked(true);
    auto* list = s.Get<QTreeWidget>("lvWatermark");
    // Every entry is unticked, so watermarks are on with nothing chosen.
    for (int i = 0; i < list->topLevelItemCount(); ++i) list->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    SeenBox seen;
    // Armed before StoreAll because the box appears during that call; seen records whether it
    // showed, its text, title and icon.
    AnswerNextBox(seen);
    // StoreAll refuses, shows strings 158 and 159, brings the watermark tab to the front and
    // writes nothing, not even the title.
    QVERIFY(!s.dialog->StoreAll());
    QVERIFY(seen.shown);
    QCOMPARE(seen.text, QString::fromStdString(veltrane::settings::LangString(158)));
    QCOMPARE(seen.title, QString::fromStdString(veltrane::settings::LangString(159)));
    QCOMPARE(s.dialog->Tabs()->currentIndex(), int(TfrmOption::kWatermarkPage));
    QVERIFY(!String(kProperties, "Title").has_value());
    QCOMPARE(s.Get<QComboBox>("edtTitle")->currentText(), QString("Kept"));
    // With an empty list there is no entry to tick, so the second half is skipped.
    if (list->topLevelItemCount() == 0) return;
    // One ticked entry is enough for OK to pass; the kept title is stored along with the switch.
    list->topLevelItem(0)->setCheckState(0, Qt::Checked);
    QVERIFY(s.dialog->StoreAll());
    QCOMPARE(String(kProperties, "Title").value_or(""), std::string("Kept"));
    QCOMPARE(DWord(kSetting, "ifWatermark").value_or(9), 1u);
  }

  // The check marks are written with the list, always, one line per entry.
  void checkMarksAlwaysFollowTheList() {
    // Check marks are saved with the list even while the watermark switch is off.
    Start s;
    auto& output = s.dialog->Output();
    auto* page = s.dialog->WatermarkPage();
    // The editor callback names the new entry and accepts it without opening a dialog, so AddEntry
    // can run unattended.
    page->SetEditor([](veltrane::watermark::TWaterMark& entry, bool, QWidget*) {
      entry.Name = "Added";
      return true;
    });
    // The switch is off while adding, to show the checks file is written regardless of it.
    s.Get<QCheckBox>("ifWatermark")->setChecked(false);  // adding with the switch off
    page->AddEntry(0);
    page->AddEntry(0);
    auto* list = s.Get<QTreeWidget>("lvWatermark");
    // count is the sample entries plus the two added ones; the tree and the output list must
    // agree.
    const int count = list->topLevelItemCount();
    QCOMPARE(count, output.watermarks.list.Count());
    auto lines = [&] {
      std::istringstream in(ReadFile(output.watermark_files.checks_file));
      int n = 0;
      for (std::string line; std::getline(in, line);) ++n;
      return n;
    };
    // The checks file holds exactly one line per list entry.
    QCOMPARE(lines(), count);
    s.Get<QCheckBox>("ifWatermark")->setChecked(true);
    // The last entry is ticked, selected and moved up one, so its tick must now be at count-2.
    list->topLevelItem(count - 1)->setCheckState(0, Qt::Checked);
    list->setCurrentItem(list->topLevelItem(count - 1));
    page->MoveSelected(-1);
    QCOMPARE(list->topLevelItem(count - 2)->checkState(0), Qt::Checked);
    // Deleting the first entry shrinks the file and the reloaded list by one. The ticked entry
    // moves down from count-2 to count-3; with count 5 it goes from index 3 to index 2. count-3 is
    // valid only when the sample list holds at least one entry.
    list->clearSelection();
    list->topLevelItem(0)->setSelected(true);
    page->DeleteSelected();
    QCOMPARE(lines(), count - 1);
    auto reloaded = veltrane::app::LoadWatermarks(output.watermark_files);
    QCOMPARE(reloaded.list.Count(), count - 1);
    QVERIFY(reloaded.checked[static_cast<size_t>(count - 3)]);
  }

  // "Add Image Watermark" opens the image editor on a new entry; "Edit Selected Watermark" opens
  // it again on that entry with its name in the caption.
  void imageEntriesAreAddedAndEditedInTheirEditor() {
    // A 40 by 20 picture is written into the test home, so the image editor has a real file and
    // the stored width can be checked.
    Start s;
    const auto picture = home_->Path() / "seal.png";
    QImage seal(40, 20, QImage::Format_RGB32);
    seal.fill(Qt::darkGreen);
    QVERIFY(seal.save(QString::fromStdString(picture.string())));
    s.Get<QCheckBox>("ifWatermark")->setChecked(true);
    auto* add = s.Get<QAction>("actAddImage");
    QVERIFY(add->isEnabled());
    QString title;
    // The zero timer fires once the modal editor's event loop is running. If no image editor is
    // active, title stays empty and the caption check fails.
    QTimer::singleShot(0, [&] {
      auto* editor = dynamic_cast<veltrane::ui::TfrmImage*>(QApplication::activeModalWidget());
      if (!editor) return;
      title = editor->windowTitle();
      auto* image = editor->findChild<QLineEdit*>("edtImage");
      image->setText(QString::fromStdString(picture.string()));
      // setText does not emit textEdited, so the signal is emitted by hand to make the editor
      // react as it would to typing.
      emit image->textEdited(image->text());
      editor->accept();
    });
    add->trigger();
    // The add caption is string 72, the new entry's name string 73, and its type caption "Image".
    // The width 40 comes from the picture file.
    QCOMPARE(title, QString::fromStdString(veltrane::settings::LangString(72)));
    auto* list = s.Get<QTreeWidget>("lvWatermark");
    QTreeWidgetItem* added = list->topLevelItem(list->topLevelItemCount() - 1);
    QCOMPARE(added->text(0), QString::fromStdString(veltrane::settings::LangString(73)));
    QCOMPARE(added->text(1), QString("Image"));
    const auto& entry = s.dialog->Output().watermarks.list[list->topLevelItemCount() - 1];
    QCOMPARE(entry.As<veltrane::watermark::ImageWatermark>()->imagewidth, 40);
    list->clearSelection();
    added->setSelected(true);
    QVERIFY(s.Get<QAction>("actEdit")->isEnabled());
    title.clear();
    // Rejecting the edit leaves the entry unchanged. The caption must begin with string 71 and
    // contain the entry's name.
    QTimer::singleShot(0, [&] {
      auto* editor = dynamic_cast<veltrane::ui::TfrmImage*>(QApplication::activeModalWidget());
      if (!editor) return;
      title = editor->windowTitle();
      editor->reject();
    });
    s.Get<QAction>("actEdit")->trigger();
    QVERIFY2(title.startsWith(QString::fromStdString(veltrane::settings::LangString(71))) &&
                 title.contains(added->text(0)),
             qPrintable(title));
  }

  // Invalid page-number input marks the edit and keeps the previous values without blocking OK for
  // the other pages.
  void pageNumberErrorsKeepThePreviousValues() {
    Start s;
    auto* begin = s.Get<QLineEdit>("edtPageBegin");
    QTest::keyClicks(begin, "x");  // dropped
    // "0" is refused with the tooltip "ERROR" and a red base colour.
    begin->setText("0");
    QCOMPARE(begin->toolTip(), QString("ERROR"));
    QCOMPARE(begin->palette().color(QPalette::Base), QColor(Qt::red));
    s.Get<QCheckBox>("cbPageNumber")->setChecked(true);
    s.Get<QComboBox>("edtTitle")->setEditText("Stored anyway");
    // OK still succeeds and stores the title, but writes no page-number values; nothing was stored
    // before, so PageNumber stays absent.
    QVERIFY(s.dialog->StoreAll());
    QVERIFY(!DWord(kPageNumber, "PageNumber").has_value());
    QCOMPARE(String(kProperties, "Title").value_or(""), std::string("Stored anyway"));
    // A valid "1" clears both marks, and the next OK writes the page-number values.
    begin->setText("1");
    QVERIFY(begin->toolTip().isEmpty());
    QVERIFY(begin->palette().color(QPalette::Base) != QColor(Qt::red));
    QVERIFY(s.dialog->StoreAll());
    QCOMPARE(DWord(kPageNumber, "PageNumber").value_or(9), 1u);
  }

  void pageNumberKeysAreDigitsOnly() {
    Start s;
    auto* offset = s.Get<QLineEdit>("edtOffset");
    offset->clear();
    // Letters and the minus sign are all dropped as typed, so "1a2-3" becomes "123".
    QTest::keyClicks(offset, "1a2-3");
    QCOMPARE(offset->text(), QString("123"));
  }

  // A stored 30 shows (and is stored) as 60; "12a" leaves "12", and leaving it makes 60.
  void timeoutClamp() {
    {
      // 30 is written before the dialog is created so the dialog loads it; it shows as 60.
      platform::Registry reg(platform::Hive::CurrentUser);
      QVERIFY(reg.OpenKey(kSetting, true));
      QVERIFY(reg.WriteDWord("hTimeout", 30));
    }
    Start s;
    auto* spin = s.Get<QSpinBox>("edtTimeout");
    QCOMPARE(spin->value(), 60);
    // The dialog is shown and the timeout tab brought forward so the spin box can really take
    // focus and receive typed keys.
    s.dialog->show();
    s.dialog->Tabs()->setCurrentIndex(TfrmOption::kTimeoutPage);
    auto* edit = spin->findChild<QLineEdit*>();
    spin->setFocus();
    edit->selectAll();
    // The letter is dropped while typing, so the edit holds "12".
    QTest::keyClicks(edit, "12a");
    QCOMPARE(edit->text(), QString("12"));
    s.Get<QCheckBox>("cbAutoRun")->setFocus();  // leaves the edit
    s.dialog->Tabs()->setCurrentIndex(TfrmOption::kStartUpPage);
    // interpretText makes the spin box read its text now; the 12 is raised to 60, in both the
    // value and the shown text.
    spin->interpretText();
    QCOMPARE(spin->value(), 60);
    QCOMPARE(edit->text(), QString("60"));
    // 5000 is read the same way; whatever the box makes of it, the stored timeout must end between
    // 60 and 3600.
    edit->setText("5000");
    spin->interpretText();
    QVERIFY(s.dialog->StoreAll());
    QVERIFY(DWord(kSetting, "hTimeout").value_or(0) >= 60u);
    QVERIFY(DWord(kSetting, "hTimeout").value_or(0) <= 3600u);
  }

  // An open page of 0 is changed to 1 at OK, both in the edit and in the stored olOpenPage.
  void openPageZeroBecomesOne() {
    Start s;
    auto* page = s.Get<QLineEdit>("edtOpenPage");
    page->setText("0");
    QVERIFY(s.dialog->StoreAll());
    QCOMPARE(page->text(), QString("1"));
    QCOMPARE(DWord(kSetting, "olOpenPage").value_or(9), 1u);
  }

  // Non-digits are removed on the spot with the tooltip "char is not allow"; a valid text clears
  // the tooltip.
  void rangeEditsKeepDigitsAndSort() {
    Start s;
    auto* from = s.Get<QLineEdit>("edtFrom");
    from->setText("1x2");
    QCOMPARE(from->text(), QString("12"));
    QCOMPARE(from->toolTip(), QString("char is not allow"));
    from->setText("7");
    QVERIFY(from->toolTip().isEmpty());
    // With To empty and From 7, finishing the From edit is expected to leave From "1" and To
    // "100".
    s.Get<QLineEdit>("edtTo")->setText("");
    emit from->editingFinished();
    QCOMPARE(from->text(), QString("1"));
    QCOMPARE(s.Get<QLineEdit>("edtTo")->text(), QString("100"));
  }

  // Clicking the auto-run box reports on OK (information while the start-up page shows).
  void autoRunReportsOnOk() {
    // click() is used rather than setChecked so the dialog sees a user click, which is what
    // triggers the report on OK.
    Start s;
    s.dialog->Tabs()->setCurrentIndex(TfrmOption::kStartUpPage);
    s.Get<QCheckBox>("cbAutoRun")->click();
    SeenBox seen;
    AnswerNextBox(seen);
    // On OK with the start-up page showing, the report is an information box with string 154, and
    // the run value is written.
    QVERIFY(s.dialog->StoreAll());
    QVERIFY(seen.shown);
    QCOMPARE(seen.text, QString::fromStdString(veltrane::settings::LangString(154)));
    QCOMPARE(seen.icon, QMessageBox::Information);
    QCOMPARE(String(veltrane::settings::kRunKey, veltrane::settings::kRunValue).has_value(), true);
    // No click since the last OK, so this OK must show no box. qWait lets queued events run so
    // that a late box would still be recorded.
    SeenBox again;  // not clicked since: no message
    AnswerNextBox(again);
    QVERIFY(s.dialog->StoreAll());
    QTest::qWait(10);
    QVERIFY(!again.shown);
  }

  // The strip: the number at 19 pixels from the left, centred, or 19 from the right.
  void pageNumberPreviewPlaces() {
    // A font size of 48 is set before the preview is inspected.
    Start s;
    s.Get<QCheckBox>("cbPageNumber")->setChecked(true);
    s.Get<QComboBox>("cmbSize")->setEditText("48");
    auto* preview = s.dialog->PageNumberPage()->Preview();
    // Scans the strip column by column and returns the first and last x holding any non-white
    // pixel, or -1 for both when the strip is blank.
    auto ink = [&] {
      const QImage strip = preview->Strip();
      int first = -1, last = -1;
      for (int x = 0; x < strip.width(); ++x)
        for (int y = 0; y < strip.height(); ++y)
          if (strip.pixelColor(x, y) != QColor(Qt::white)) {
            if (first < 0) first = x;
            last = x;
          }
      return std::pair{first, last};
    };
    // The strip is 210 by 13 pixels.
    QCOMPARE(preview->Strip().size(), QSize(210, 13));
    s.Get<QComboBox>("cmbPosition")->setCurrentIndex(0);
    auto [left_first, left_last] = ink();
    // Left places the first ink 19 to 22 pixels from the left edge; right places the last ink no
    // further right than 191 and no further left than 187.
    QVERIFY2(left_first >= 19 && left_first <= 22, qPrintable(QString::number(left_first)));
    s.Get<QComboBox>("cmbPosition")->setCurrentIndex(2);
    auto [right_first, right_last] = ink();
    QVERIFY2(right_last <= 210 - 19 && right_last >= 210 - 23, qPrintable(QString::number(right_last)));
    s.Get<QComboBox>("cmbPosition")->setCurrentIndex(1);
    auto [mid_first, mid_last] = ink();
    // Centred ink has its midpoint within 3 of 105; e.g. ink from 95 to 115 gives 105.
    QVERIFY(std::abs((mid_first + mid_last) / 2 - 105) <= 3);
    s.Get<QCheckBox>("cbPageNumber")->setChecked(false);
    // With page numbers off the strip has no ink at all.
    QCOMPARE(ink().first, -1);
    // A click chooses the place by thirds of the width.
    s.Get<QCheckBox>("cbPageNumber")->setChecked(true);
    // At width 300 each third is 100 pixels, so x = 10 picks position 0 and x = 290 picks position
    // 2.
    preview->resize(300, 100);
    QTest::mouseClick(preview, Qt::LeftButton, {}, QPoint(10, 50));
    QCOMPARE(s.Get<QComboBox>("cmbPosition")->currentIndex(), 0);
    QTest::mouseClick(preview, Qt::LeftButton, {}, QPoint(290, 50));
    QCOMPARE(s.Get<QComboBox>("cmbPosition")->currentIndex(), 2);
  }
};

// QTEST_MAIN creates the application and runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(OptionsDialogTest)
#include "options_dialog_test.moc"
