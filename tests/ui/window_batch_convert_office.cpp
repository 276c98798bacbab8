// A batch of three corpus documents run from the window on the real word processor, printer
// and converter: three PDFs that qpdf accepts and three "converted" rows.
#include <QTest>
#include <QPushButton>
#include <cstdlib>

#include "tests/ui/ui_test_support.h"
#include "ui/batch_panel.h"
#include "ui/main_window.h"
#include "ui/shell_open.h"

using namespace veltrane;
namespace fs = std::filesystem;

namespace {
const fs::path kCorpus = fs::path(VELTRANE_SOURCE_DIR) / ".." / "shared" / "corpus" / "documents";

bool Have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null").c_str()) == 0; }
}  // namespace

class WindowBatchConvertTest : public QObject {
  Q_OBJECT

 private slots:
  void convertsThreeDocuments() {
    for (const char* tool : {"soffice", "gs", "qpdf"})
      if (!Have(tool)) QSKIP("needs soffice, gs and qpdf");
    if (!fs::exists(kCorpus / "MANIFEST.tsv")) QSKIP("needs the document corpus");
    testing::TestHome home("office");
    // A hand-off folder on drive C:, so the window does not ask for a drive.
    fs::create_directories(home.path() / "drive_c" / "$KORA" / "tmp");
    // The printer installed, so the first show does not install it and end the program.
    QCOMPARE(std::system(("'" + (fs::path(VELTRANE_BIN_DIR) / "printerconfig").string() + "' install >/dev/null").c_str()), 0);
    ui::SetDesktopOpenerForTests([](const QString&) {});
    const std::unique_ptr<ui::TWindowServices> services = ui::MakeProgramWindowServices();
    ui::TfrmMain window(*services, 1);
    window.show();
    ui::TBatchPanel* panel = window.Batch();
    panel->AddPaths({(kCorpus / "apache+poi" / "heading123.docx").string(), (kCorpus / "jgm+pandoc" / "headers.docx").string(),
                     (kCorpus / "apache+poi" / "stress014.docx").string()},
                    true);
    QCOMPARE(panel->List().size(), std::size_t(3));
    const fs::path out = home.path() / "out";
    fs::create_directories(out);
    panel->choose.output_folder = [&](const QString&) { return QString::fromStdString(out.string()); };
    testing::BoxAnswer question(QMessageBox::Cancel);
    QTest::mouseClick(panel->sbtConvertAs, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(question.answered, 600000);
    for (const auto& job : panel->List().Rows()) {
      QCOMPARE(job.JobStatus, settings::LangString(113));
      QCOMPARE(job.Icon, app::kIconConverted);
      const std::string check = "qpdf --check '" + job.JobOutputPath + "' >/dev/null 2>&1";
      QVERIFY2(std::system(check.c_str()) == 0, job.JobOutputPath.c_str());
    }
    for (const char* name : {"heading123.pdf", "headers.pdf", "stress014.pdf"}) QVERIFY(fs::exists(out / name));
    window.close();
    ui::SetDesktopOpenerForTests({});
  }
};

QTEST_MAIN(WindowBatchConvertTest)
#include "window_batch_convert_office.moc"
