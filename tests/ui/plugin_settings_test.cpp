// "veltrane plugin_settings": the options dialog alone, or nothing while another instance holds
// the lock.
#include <QApplication>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <memory>

#include "app/startup.h"
#include "platform/locations.h"
#include "settings/language.h"
#include "tests/ui/gui_test_support.h"
#include "ui/option_dialog.h"
#include "ui/option_plugin_settings.h"

class PluginSettingsTest : public QObject {
  Q_OBJECT
  std::unique_ptr<veltrane::testing::GuiHome> home_;

  // Runs the verb; which window was modal a moment later (closed again at once).
  static int Run(QString* seen) {
    veltrane::app::StartupHooks hooks;
    static int argc = 1;
    static char name[] = "veltrane";
    static char* argv[] = {name, nullptr};
    hooks.run_options_dialog = [] { return veltrane::ui::RunPluginSettings(argc, argv); };
    QTimer::singleShot(200, [seen] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        *seen = modal->objectName();
        modal->close();
      }
    });
    const int code = veltrane::app::RunProgram({"  Plugin_Settings "}, hooks);
    QTest::qWait(250);  // the timer has fired either way
    return code;
  }

 private slots:
  void init() { home_ = std::make_unique<veltrane::testing::GuiHome>(); }
  void cleanup() { home_.reset(); }

  void showsTheDialogAlone() {
    QString seen;
    QCOMPARE(Run(&seen), 0);
    QCOMPARE(seen, QString("frmOption"));
    QVERIFY(QApplication::topLevelWidgets().isEmpty() ||
            std::none_of(QApplication::topLevelWidgets().begin(), QApplication::topLevelWidgets().end(),
                         [](QWidget* w) { return w->isVisible(); }));
  }

  void showsNothingWhileAnotherInstanceRuns() {
    const QString lock = QString::fromStdString((veltrane::platform::RunFolder() / "Veltrane.lock").string());
    QProcess holder;
    holder.start("flock", {lock, "sleep", "30"});
    QVERIFY(holder.waitForStarted());
    // Until the lock is taken (flock -n fails while it is held).
    QTRY_VERIFY_WITH_TIMEOUT(QProcess::execute("flock", {"-n", lock, "true"}) != 0, 60000);
    QString seen;
    QCOMPARE(Run(&seen), 0);
    QVERIFY2(seen.isEmpty(), qPrintable(seen));
    holder.kill();
    holder.waitForFinished();
  }
};

QTEST_MAIN(PluginSettingsTest)
#include "plugin_settings_test.moc"
