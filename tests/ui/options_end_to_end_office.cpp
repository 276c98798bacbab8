// Options set through the dialog reach the next conversion: the real word processor and printer,
// the output judged by pdfinfo, qpdf and pdftotext.
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <memory>
#include <set>
#include <sstream>

#include "settings/application_settings.h"
#include "settings/language.h"
#include "tests/support/command_output.h"
#include "tests/ui/gui_test_support.h"
#include "ui/image_dialog.h"
#include "ui/option_dialog.h"
#include "ui/option_watermark_page.h"
#include "watermark/text_watermark.h"
#include "watermark/watermark.h"
#include "watermark/watermark_list.h"

namespace fs = std::filesystem;
using veltrane::testing::RunCommand;
using veltrane::testing::ShellQuote;

namespace {

// The corpus sits one level above the source folder, in a shared documents tree; the test skips
// rather than fails when the document is absent.
const fs::path kCorpus = fs::path(VELTRANE_SOURCE_DIR) / ".." / "shared" / "corpus" / "documents";

// Quotes a path for the shell, so folder names with spaces or quotes survive the command strings
// built below.
std::string Q(const fs::path& p) { return ShellQuote(p.string()); }

}  // namespace

class OptionsEndToEnd : public QObject {
  Q_OBJECT

 private slots:
  void optionsReachTheNextConversion() {
    // Each tool is probed with `command -v`; any one missing skips the whole test instead of
    // failing it.
    for (const char* tool : {"soffice", "gs", "qpdf", "pdfinfo", "pdftotext"})
      if (RunCommand(std::string("command -v ") + tool + " >/dev/null").code != 0) QSKIP("needs the office tools");
    // The later checks rely on these four pages: page numbers up to 4, four stamped pages, and two
    // sheets at two pages per sheet.
    const fs::path document = kCorpus / "OpenXmlDev+Open-Xml-PowerTools" / "HC048-Excerpt.docx";  // 4 pages
    if (!fs::exists(document)) QSKIP("needs the document corpus");
    veltrane::testing::GuiHome home;
    veltrane::settings::LoadLanguage();
    // The program under test is taken from the same folder as this test binary.
    const fs::path bin = fs::path(QCoreApplication::applicationDirPath().toStdString());
    {
      // The settings and the dialog live only in this inner scope; leaving it saves the settings,
      // which the separate process started below then reads.
      veltrane::settings::ApplicationSettings settings;
      veltrane::ui::TfrmOption dialog(settings);
      // The static_casts below rely on each object name naming a widget of exactly that class.
      auto get = [&](const char* name) { return dialog.findChild<QWidget*>(name); };
      // This title is what pdfinfo must report at the end.
      static_cast<QComboBox*>(get("edtTitle"))->setEditText("Dialog Title 7");
      static_cast<QCheckBox*>(get("cbSecurity"))->setChecked(true);
      static_cast<QCheckBox*>(get("cbPermission"))->setChecked(true);
      static_cast<QLineEdit*>(get("edtPermissionPassword"))->setText("owner-secret");
      static_cast<QComboBox*>(get("cmbPrintAllow"))->setCurrentIndex(0);     // none
      static_cast<QComboBox*>(get("cmbChangesAllow"))->setCurrentIndex(0);   // none
      static_cast<QCheckBox*>(get("cbCopyContent"))->setChecked(true);
      static_cast<QCheckBox*>(get("cbPageNumber"))->setChecked(true);
      static_cast<QLineEdit*>(get("edtPrefix"))->setText("Folio ");
      // Two pages per sheet is checked only on the batch run at the end, where four pages must
      // become two sheets.
      static_cast<QComboBox*>(get("cmbNumPerPage"))->setCurrentText("2");
      // A text watermark added on the watermark page (the editor confirms with its text), and an
      // image watermark through its editor, given a picture of 90 x 30 pixels.
      const fs::path picture = home.Path() / "seal.png";
      // These 90 x 30 pixels are what the pdfimages rows are matched against, so changing the size
      // means changing that check too.
      QImage seal(90, 30, QImage::Format_RGB32);
      seal.fill(Qt::darkGreen);
      QVERIFY(seal.save(QString::fromStdString(picture.string())));
      const veltrane::watermark::TWatermarkList no_names;
      auto* page = dialog.WatermarkPage();
      // The editor hook replaces user interaction: an image entry goes through the real image
      // editor with the picture filled in, and it counts as added only if the editor really
      // accepted; any other kind is named and given its text directly.
      page->SetEditor([&](veltrane::watermark::TWaterMark& entry, bool adding, QWidget*) {
        if (entry.Kind() == veltrane::watermark::kImageKind) {
          veltrane::ui::TfrmImage editor(entry, adding, no_names, nullptr);
          auto* image = editor.findChild<QLineEdit*>("edtImage");
          image->setText(QString::fromStdString(picture.string()));
          // setText does not emit textEdited, so the signal is emitted by hand to run the editor's
          // handling of a typed path.
          emit image->textEdited(image->text());
          editor.accept();
          return editor.result() == QDialog::Accepted;
        }
        entry.Name = "Stamp";
        entry.As<veltrane::watermark::TextWatermark>()->Text = "DIALOGSTAMP";
        return true;
      });
      static_cast<QCheckBox*>(get("ifWatermark"))->setChecked(true);
      auto* list = dialog.findChild<QTreeWidget*>("lvWatermark");
      // Every entry already in the list is unchecked, so only the two entries added next can stamp
      // the output.
      for (int i = 0; i < list->topLevelItemCount(); ++i) list->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
      // Each added entry becomes the last top-level row, which is then checked.
      page->AddEntry(0);
      list->topLevelItem(list->topLevelItemCount() - 1)->setCheckState(0, Qt::Checked);
      page->AddEntry(1);
      list->topLevelItem(list->topLevelItemCount() - 1)->setCheckState(0, Qt::Checked);
      // If the dialog refuses any of the values set above, the test stops here.
      QVERIFY(dialog.StoreAll());
    }  // the program ends: the settings are saved

    const fs::path out = home.Path() / "out.pdf";
    // The run starts from the home folder, and stderr is merged so a failure message shows
    // everything printed.
    const auto run = RunCommand("cd " + Q(home.Path()) + " && " + Q(bin / "veltrane") + " " + Q(document) + " " + Q(out) +
                                " 2>&1");
    QVERIFY2(run.code == 8, run.out.c_str());
    const std::string info = RunCommand("pdfinfo " + Q(out)).out;
    QVERIFY2(info.find("Dialog Title 7") != std::string::npos, info.c_str());
    const std::string encryption = RunCommand("qpdf --show-encryption " + Q(out)).out;
    QVERIFY2(encryption.find("print low resolution: not allowed") != std::string::npos, encryption.c_str());
    QVERIFY2(encryption.find("modify other: not allowed") != std::string::npos, encryption.c_str());
    QVERIFY2(encryption.find("extract for any purpose: allowed") != std::string::npos, encryption.c_str());
    const std::string text = RunCommand("pdftotext " + Q(out) + " -").out;
    QVERIFY2(text.find("Folio 1") != std::string::npos && text.find("Folio 4") != std::string::npos, text.c_str());
    QVERIFY2(text.find("DIALOGSTAMP") != std::string::npos, "the text watermark is missing");
    // The picture, 90 x 30 pixels, on every page: "page num type width height ..." per image.
    const std::string images = RunCommand("pdfimages -list " + Q(out)).out;
    // A set of page numbers counts each page once, however many matching images it holds; the
    // header row never matches because its width field is not "90".
    std::set<int> stamped;
    std::istringstream rows(images);
    for (std::string row; std::getline(rows, row);) {
      std::istringstream fields(row);
      std::string page, num, type, width, height;
      fields >> page >> num >> type >> width >> height;
      if (width == "90" && height == "30") stamped.insert(std::atoi(page.c_str()));
    }
    QVERIFY2(stamped.size() == 4, images.c_str());

    // Two pages per sheet apply to batch runs.
    fs::create_directories(home.Path() / "batch");
    const auto batch = RunCommand(Q(bin / "veltrane") + " --batch " + Q(home.Path() / "batch") + " " + Q(document) + " 2>&1");
    QVERIFY2(batch.code == 0, batch.out.c_str());
    const fs::path sheets = home.Path() / "batch" / "HC048-Excerpt.pdf";
    // sed keeps only the number after "Pages:"; stoi throws if nothing is printed.
    const std::string pages = RunCommand("pdfinfo " + Q(sheets) + " | sed -n 's/^Pages: *//p'").out;
    QCOMPARE(std::stoi(pages), 2);
  }
};

QTEST_MAIN(OptionsEndToEnd)
#include "options_end_to_end_office.moc"
