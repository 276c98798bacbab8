/*
 * Runs a conversion when the program is started with a single document argument.
 * IsOneArgumentLaunch decides from the argument list whether this path applies.
 * RunOneArgumentLaunch asks for an output name through the launch's choose_output, then runs its
 * convert on a worker thread while a local event loop keeps the progress window alive. The worker
 * writes the exit code and queues a quit on that loop. The UI thread joins the worker before it
 * reads the code. ProgramOneArgumentLaunch fills the two callbacks with the real Save As dialog
 * and the command-line conversion, and FailureText builds the warning shown for any other result.
 */
#include "ui/one_argument_launch.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <thread>

#include "app/command_line.h"
#include "app/command_line_services.h"
#include "settings/application_settings.h"
#include "settings/language.h"
#include "ui/language_adapter.h"
#include "ui/progress_window.h"

namespace veltrane::ui {

namespace {
constexpr const char* kSection = "frmMain";
}  // namespace

// The launch is the main window's: its texts are in the window's section.
QString FailureText(const QString& document, int code) {
  QString text = QString::fromStdString(settings::FormatMessage(
      WindowText(kSection, "msgConvertFailed.Caption",
                 QStringLiteral("%s could not be converted (exit code %s; see veltrane --help)."))
          .toStdString(),
      {document.toStdString(), std::to_string(code)}));
  // The two failures a user can act on carry the run's own status texts.
  const int status = code == app::exit_code::kUnsupportedInput ? 118 : code == app::exit_code::kPrinterFailed ? 106 : -1;
  // Only the two mapped exit codes can add a second line, and only when the language has a text
  // for that status; every other code shows just the formatted caption.
  if (status >= 0 && !LangText(status).isEmpty()) text += QStringLiteral("\n") + LangText(status);
  return text;
}

bool IsOneArgumentLaunch(const std::vector<std::string>& args) {
  // Zero or several arguments, an empty argument and anything starting with '-' (so an option such
  // as --help) never open the dialog.
  if (args.size() != 1 || args[0].empty() || args[0][0] == '-') return false;
  // A name that does not exist, or that names a folder, is not taken as a document.
  return QFileInfo(QString::fromStdString(args[0])).isFile();
}

int RunOneArgumentLaunch(const QString& document, const OneArgumentLaunch& launch) {
  const QFileInfo doc(document);
  // The document's absolute path is recorded in the current settings before the dialog opens; this
  // is skipped when there are no current settings.
  if (settings::ApplicationSettings* s = settings::CurrentSettings())
    s->security.hloadpdfpath = doc.absoluteFilePath().toStdString();
  // completeBaseName drops only the last suffix, so "/home/u/report.v2.docx" proposes
  // "/home/u/report.v2.pdf".
  const QString proposed = doc.absoluteDir().filePath(doc.completeBaseName() + QStringLiteral(".pdf"));
  const QString output = launch.choose_output(proposed);
  // Cancel returns 0 before any progress window is shown.
  if (output.isEmpty()) return 0;

  TfrmAddDirProgressing progress(nullptr);
  progress.setWindowTitle(LangText(125));
  progress.SetFileText(doc.fileName());
  progress.SetCounterText(QStringLiteral("%1 (0/1)").arg(LangText(126)));
  progress.SetProgress(0, 0);
  progress.EnableCancel(false);  // a command-line conversion runs to its end
  progress.show();

  int code = app::exit_code::kUnexpectedFailure;
  QEventLoop loop;
  // The input and output names are converted on the UI thread and copied into the lambda; code,
  // loop and launch are captured by reference and stay alive until the join below.
  std::thread worker([&, input = doc.absoluteFilePath().toStdString(), out = output.toStdString()] {
    code = launch.convert(input, out);
    // The quit is queued, so it runs on the loop's thread; if convert finishes before exec starts,
    // the event waits and ends exec as soon as it begins.
    QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
  });
  loop.exec();
  // The join comes before code is read, so the worker's write is complete when it is used.
  worker.join();
  progress.hide();
  // Any code other than kConverted shows the warning, and that code is returned as it is.
  if (code != app::exit_code::kConverted) QMessageBox::warning(nullptr, LangText(130), FailureText(doc.fileName(), code));
  return code;
}

OneArgumentLaunch ProgramOneArgumentLaunch() {
  OneArgumentLaunch launch;
  launch.choose_output = [](const QString& proposed) {
    // The dialog opens in the proposed file's folder with the filter text from the main window's
    // section.
    QFileDialog dialog(nullptr, QString(), proposed, WindowText(kSection, "dlgSaveAs.Filter", QStringLiteral("PDF (*.pdf)")));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.selectFile(proposed);
    dialog.setObjectName(QStringLiteral("dlgSaveAs"));
    dialog.setWindowTitle(WindowText(kSection, "dlgSaveAs.Caption", QStringLiteral("Save As")));
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
  };
  launch.convert = [](const std::string& input, const std::string& output) {
    return app::RunCommandLineConversion(input, output);
  };
  return launch;
}

}  // namespace veltrane::ui
