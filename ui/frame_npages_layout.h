#pragma once
// TFrameNPagesLayout: the main window's drop-down picker of the several-pages-per-sheet layout.
// Thirteen presets (count and order) and "Customize...", which the owner answers by opening
// the options dialog on its layout page.
//
//   auto* picker = new TFrameNPagesLayout(window);
//   picker->on_select = [&](int number) { layoutImage->setPixmap(LayoutPresetPicture(number)); };
//   picker->on_customize = [&] { ... ShowOptionsDialog(window, kLayoutTab); picker->Synchronise(); };
//   picker->Synchronise();

#include <QPixmap>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QToolButton;

namespace veltrane::ui {

struct LayoutPreset {
  int count;
  int order;  // 0 across, 1 down
  const char* hint;
};
inline constexpr int kLayoutPresetCount = 13;
const LayoutPreset& LayoutPresetAt(int number);
// The preset's picture: a sheet with its cells and a line through them in page order.
QPixmap LayoutPresetPicture(int number, int height = 48);

class TFrameNPagesLayout : public QWidget {
 public:
  explicit TFrameNPagesLayout(QWidget* parent);

  std::function<void(int number)> on_select;
  std::function<void()> on_customize;

  // Shows the preset of the stored layout (count 1 whatever the order is preset 0); with no
  // matching preset nothing is selected and the picker's visibility stays.
  void Synchronise();
  // Reports the number to the owner and presses its button; always hides the picker.
  void Select(int number);
  // A preset's button: its count and order, zero gaps and margins, saved; then selected.
  void ChoosePreset(int number);
  // The pressed preset, -1 when none.
  int Pressed() const;
  QToolButton* PresetButton(int number) const;

 private:
  QButtonGroup* group_;
};

}  // namespace veltrane::ui
