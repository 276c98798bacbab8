#pragma once
// What the window tests share: a fresh VELTRANE_HOME per test function, and message boxes
// answered by a single-shot timer.

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace veltrane::testing {

class GuiHome {
 public:
  GuiHome() {
    char pattern[] = "/tmp/veltrane-gui-XXXXXX";
    if (::mkdtemp(pattern)) path_ = pattern;
    ::setenv("VELTRANE_HOME", pattern, 1);
  }
  ~GuiHome() {
    ::unsetenv("VELTRANE_HOME");
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The next message box that opens: its text and title, and it is answered with its default.
struct SeenBox {
  bool shown = false;
  QString text, title;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
};

inline void AnswerNextBox(SeenBox& seen, int delay_ms = 0) {
  QTimer::singleShot(delay_ms, [&seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    seen.shown = true;
    seen.text = box->text();
    seen.title = box->windowTitle();
    seen.icon = box->icon();
    box->done(QMessageBox::Ok);
  });
}

}  // namespace veltrane::testing
