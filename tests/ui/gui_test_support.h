#pragma once
// What the window tests share: a fresh VELTRANE_HOME per test function, and message boxes
// answered by a single-shot timer.

#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QTimer>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include "platform/locations.h"
#include "platform/registry.h"
#include "settings/language.h"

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

// How far a page as we render it lies from pdftoppm's render of the same PDF at 72 pixels per
// inch: the mean difference per channel (0 to 255); -1 when pdftoppm fails or the sizes differ.
inline double MeanDifferenceFromPdftoppm(const std::filesystem::path& pdf, const QImage& ours) {
  const std::filesystem::path png = pdf.parent_path() / (pdf.stem().string() + "-pdftoppm");
  if (std::system(("pdftoppm -r 72 -png -singlefile '" + pdf.string() + "' '" + png.string() + "'").c_str()) != 0)
    return -1;
  const QImage theirs = QImage(QString::fromStdString(png.string() + ".png")).convertToFormat(QImage::Format_RGB32);
  if (theirs.size() != ours.size()) return -1;
  long long difference = 0;
  for (int y = 0; y < ours.height(); ++y)
    for (int x = 0; x < ours.width(); ++x) {
      const QRgb a = ours.pixel(x, y), b = theirs.pixel(x, y);
      difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
    }
  return double(difference) / (double(ours.width()) * ours.height() * 3);
}

}  // namespace veltrane::testing
