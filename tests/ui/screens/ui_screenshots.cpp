// ui_screenshots OUTDIR: pictures of the chooser, the batch panel with rows, the progress window
// and the hot-folder panel, as PNG files named "<view>@<scale>x.png" (the scale from
// QT_SCALE_FACTOR). Run under a real X server by tests/scripts/gui_screenshots.sh; the windows
// run over the test double of the word processor.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTimer>
#include <cstdio>

#include "tests/ui/ui_test_support.h"
#include "ui/batch_panel.h"
#include "ui/hot_folder_panel.h"
#include "ui/main_window.h"
#include "ui/progress_window.h"
#include "ui/shell_open.h"

using namespace veltrane;

namespace {

void Settle(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool Save(QWidget* w, const QString& dir, const QString& view) {
  Settle(300);
  const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
  const QString file = QDir(dir).filePath(QStringLiteral("%1@%2x.png").arg(view, scale));
  const QPixmap shot = w->grab();
  std::printf("%s %dx%d\n", qPrintable(file), shot.width(), shot.height());
  return shot.save(file, "PNG");
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: ui_screenshots OUTDIR\n");
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(out);
  testing::TestHome home("shots");
  testing::FakeServices services;
  services.fake.blocks = "Quarterly report.docx";
  ui::SetDesktopOpenerForTests([](const QString&) {});
  bool ok = true;
  {
    ui::TfrmMain window(services, 0);
    window.show();
    ok &= Save(&window, out, QStringLiteral("chooser"));
    window.Next();
    window.Batch()->AddPaths({home.Document("Letter to the board.docx", 23000), home.Document("Minutes 2024-03.doc", 180000),
                              home.Document("Quarterly report.docx", 2400000), home.Document("Price list.rtf", 9000),
                              home.Document("Readme.txt", 1200)},
                             true);
    ok &= Save(&window, out, QStringLiteral("batch"));
    window.Batch()->choose.output_folder = [&](const QString&) { return QString::fromStdString(home.path().string()); };
    window.Batch()->ConvertAndSaveAs();
    QElapsedTimer t;
    t.start();
    while (!services.fake.started_blocking && t.elapsed() < 10000) Settle(20);
    ok &= Save(window.Batch()->ProgressWindow(), out, QStringLiteral("progress"));
    ok &= Save(&window, out, QStringLiteral("batch-running"));
    // The end-of-run question is closed as soon as it shows.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    closer.start(50);
    window.Batch()->CancelRun();
    while (window.Batch()->RunActive()) Settle(20);
    Settle(200);
    closer.stop();
    window.ShowHotDirMode();
    ok &= Save(&window, out, QStringLiteral("hotfolder"));
  }
  ui::SetDesktopOpenerForTests({});
  return ok ? 0 : 1;
}
