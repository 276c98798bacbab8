#include "ui/shell_open.h"

#include <QProcess>
#include <QStringList>

namespace veltrane::ui {

namespace {
std::function<void(const QString&)>& Opener() {
  static std::function<void(const QString&)> opener;
  return opener;
}
}  // namespace

void SetDesktopOpenerForTests(std::function<void(const QString&)> opener) { Opener() = std::move(opener); }

void OpenWithDesktop(const QString& path_or_url) {
  if (Opener()) {
    Opener()(path_or_url);
    return;
  }
  QProcess::startDetached(QStringLiteral("xdg-open"), QStringList{path_or_url});
}

}  // namespace veltrane::ui
