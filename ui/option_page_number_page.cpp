/*
 * Options page that edits a TPageNumber held by reference. Load copies its fields into the
 * controls, and Store validates the three number edits, writes everything back and saves the
 * registry group. Every control change redraws the preview through UpdatePreview. The font list
 * holds the standard PDF fonts first, followed by the installed TrueType families. An index below
 * kStandardFonts therefore means a standard font, and any other index means a named font that
 * carries its own size. Colours are kept as 0x00BBGGRR in the settings and as QColor on the page.
 */
#include "ui/option_page_number_page.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include "platform/font_families.h"
#include "postprocess/page_number.h"
#include "postprocess/page_number_style.h"
#include "settings/text_compare.h"
#include "ui/option_controls.h"
#include "ui/option_page_number_preview.h"

namespace veltrane::ui {
namespace {

// Font list indexes below this are stored as StandardFont numbers; higher indexes are stored as a
// named Font.
constexpr int kStandardFonts = 14;
// These are the sizes offered in the list; because the list is editable, any other whole number
// can be typed.
const int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 28, 32, 48, 56, 78, 128};

// The low byte is red: 0x0000FF gives pure red and 0xFF0000 gives pure blue.
QColor FromWindowsColor(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
uint32_t ToWindowsColor(const QColor& c) {
  return static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 | static_cast<uint32_t>(c.blue()) << 16;
}

// A screen font that looks like a standard PDF font ("TimesBoldItalic": a serif, bold, italic).
QFont ScreenFontFor(const QString& name, int index) {
  // A TrueType entry is shown in its own family.
  if (index >= kStandardFonts) return QFont(name);
  // For example, "CourierOblique" maps to Courier with a typewriter hint, not bold and italic; a
  // name that starts with neither Courier nor Times falls back to Helvetica.
  QFont font(name.startsWith(QLatin1String("Courier")) ? QStringLiteral("Courier")
             : name.startsWith(QLatin1String("Times"))  ? QStringLiteral("Times")
                                                        : QStringLiteral("Helvetica"));
  font.setStyleHint(name.startsWith(QLatin1String("Courier")) ? QFont::TypeWriter
                    : name.startsWith(QLatin1String("Times")) ? QFont::Serif
                                                              : QFont::SansSerif);
  font.setBold(name.contains(QLatin1String("Bold")));
  font.setItalic(name.contains(QLatin1String("Oblique")) || name.contains(QLatin1String("Italic")));
  return font;
}

}  // namespace

bool ValidPageNumberText(const QString& text) {
  bool ok = false;
  const int n = text.toInt(&ok);
  // toInt fails on empty text, non-digits and overflow; "0" and "1000000" parse but fall outside
  // the range.
  return ok && n >= 1 && n <= 999999;
}

OptionPageNumberPage::OptionPageNumberPage(postprocess::TPageNumber& numbers, QWidget* parent)
    : QWidget(parent), numbers_(numbers) {
  on_ = Named(new QCheckBox(tr("Add page number to output file"), this), "cbPageNumber");
  begin_ = Named(new QLineEdit(this), "edtPageBegin");
  end_ = Named(new QLineEdit(this), "edtPageEnd");
  offset_ = Named(new QLineEdit(this), "edtOffset");
  for (QLineEdit* e : {begin_, end_, offset_}) {
    // Keystrokes are limited to digits with a beep, but every text change, including a paste, is
    // still checked by CheckNumber.
    KeyFilter::Install(e, QStringLiteral("0123456789"), true);
    connect(e, &QLineEdit::textChanged, this, [this, e] {
      CheckNumber(e);
      UpdatePreview();
    });
  }
  auto* type_group = Named(new QGroupBox(tr(" Number type "), this), "gbNumberType");
  type_ = NamedList("cmbNumberType", {tr("Number"), tr("Roman number (IV)"), tr("Roman number (iv)")}, type_group);
  (new QHBoxLayout(type_group))->addWidget(type_);
  position_ = NamedList("cmbPosition", {tr("Left bottom"), tr("Middle bottom"), tr("Right bottom")}, this);
  prefix_ = Named(new QLineEdit(this), "edtPrefix");
  font_ = Named(new QComboBox(this), "cmbFont");
  const QIcon standard_icon = style()->standardIcon(QStyle::SP_FileIcon);
  const QIcon truetype_icon = style()->standardIcon(QStyle::SP_FileDialogDetailedView);
  for (const auto& name : postprocess::StandardFontListNames()) font_->addItem(standard_icon, Qs(name));
  for (const auto& name : platform::TrueTypeFamilies()) font_->addItem(truetype_icon, Qs(name));
  size_ = Named(new QComboBox(this), "cmbSize");
  size_->setEditable(true);
  for (int s : kSizes) size_->addItem(QString::number(s));
  color_button_ = Named(new QPushButton(tr("Color:"), this), "btnColor");
  connect(color_button_, &QPushButton::clicked, this, &OptionPageNumberPage::ChooseColor);
  preview_ = new PageNumberPreview(this);
  // A click in the preview sets the position list, and that list's signal then redraws the
  // preview.
  preview_->on_place_clicked = [this](int place) { position_->setCurrentIndex(place); };

  auto* numbers_form = new QFormLayout;
  numbers_form->addRow(NamedLabel("lblPageBegin", tr("Page begin"), begin_, this), begin_);
  numbers_form->addRow(NamedLabel("lblPageEnd", tr("Page end"), end_, this), end_);
  numbers_form->addRow(NamedLabel("lblOffset", tr("Offset:"), offset_, this), offset_);
  auto* look_form = new QFormLayout;
  look_form->addRow(NamedLabel("lblPosition", tr("Position:"), position_, this), position_);
  look_form->addRow(NamedLabel("lblPrefix", tr("Prefix:"), prefix_, this), prefix_);
  look_form->addRow(NamedLabel("lblFont", tr("Font:"), font_, this), font_);
  look_form->addRow(NamedLabel("lblSize", tr("Size:"), size_, this), size_);
  look_form->addRow(color_button_);
  auto* left = new QVBoxLayout;
  left->addLayout(numbers_form);
  left->addWidget(type_group);
  left->addStretch();
  auto* right = new QVBoxLayout;
  right->addLayout(look_form);
  right->addWidget(preview_, 1);
  auto* row = new QHBoxLayout;
  row->addLayout(left);
  row->addLayout(right, 1);
  auto* column = new QVBoxLayout(this);
  column->addWidget(on_);
  column->addLayout(row, 1);

  connect(on_, &QCheckBox::toggled, this, &OptionPageNumberPage::UpdatePreview);
  connect(prefix_, &QLineEdit::textChanged, this, &OptionPageNumberPage::UpdatePreview);
  for (QComboBox* list : {type_, position_, font_})
    connect(list, &QComboBox::currentIndexChanged, this, &OptionPageNumberPage::UpdatePreview);
  connect(size_, &QComboBox::currentTextChanged, this, &OptionPageNumberPage::UpdatePreview);
}

bool OptionPageNumberPage::CheckNumber(QLineEdit* edit) {
  const bool valid = ValidPageNumberText(edit->text());
  SetErrorMark(edit, !valid);
  return valid;
}

void OptionPageNumberPage::ChooseColor() {
  const QColor chosen = QColorDialog::getColor(color_, this);
  if (!chosen.isValid()) return;
  color_ = chosen;
  UpdatePreview();
}

void OptionPageNumberPage::UpdatePreview() {
  PageNumberPreview::Sample s;
  s.numbering = on_->isChecked();
  // List index 0..2 becomes NumberStyle 1..3, the same mapping Store uses for NumberType.
  const auto style = static_cast<postprocess::NumberStyle>(type_->currentIndex() + 1);
  // The preview numbers from the offset; offset text that does not parse gives 0.
  s.text = prefix_->text() + Qs(postprocess::NumberText(offset_->text().toInt(), style));
  s.font = ScreenFontFor(font_->currentText(), font_->currentIndex());
  bool ok = false;
  s.size = size_->currentText().toInt(&ok);
  // Size text that does not parse falls back to 12, as Store does.
  if (!ok) s.size = 12;
  s.color = color_;
  s.place = position_->currentIndex();
  preview_->SetSample(s);
}

void OptionPageNumberPage::Load() {
  on_->setChecked(numbers_.Enabled);
  begin_->setText(QString::number(numbers_.PageBegin));
  // 0 means "to the last page", as any number beyond the page count does; the edit offers only
  // 1..999999, so it shows the largest.
  end_->setText(QString::number(numbers_.PageEnd > 0 ? numbers_.PageEnd : 999999));
  offset_->setText(QString::number(numbers_.Offset));
  // NumberType 2 or 3 selects item 1 or 2; 1 and every other value select plain numbers.
  type_->setCurrentIndex(numbers_.NumberType == 2 || numbers_.NumberType == 3 ? numbers_.NumberType - 1 : 0);
  // Position 3..5 selects items 0..2; any other value selects the middle.
  position_->setCurrentIndex(numbers_.Position >= 3 && numbers_.Position <= 5 ? numbers_.Position - 3 : 1);
  prefix_->setText(Qs(numbers_.Prefix));
  int font = numbers_.StandardFont >= 0 && numbers_.StandardFont < kStandardFonts ? numbers_.StandardFont : -1;
  if (font < 0 && numbers_.Font) {
    // Only the TrueType entries are searched, and the match ignores case.
    for (int i = kStandardFonts; i < font_->count() && font < 0; ++i)
      if (settings::SameTextIgnoringCase(Std(font_->itemText(i)), numbers_.Font->name)) font = i;
    if (font < 0) {  // no longer installed: kept, so that OK does not change it
      font_->addItem(Qs(numbers_.Font->name));
      font = font_->count() - 1;
    }
  }
  // Without a font of its own the stamper uses Helvetica.
  font_->setCurrentIndex(font >= 0 ? font : postprocess::StandardFontIndex("Helvetica"));
  // A named font takes its size from Font, and a standard font from FontSize; for example, a named
  // font of size 10.5 shows "10".
  const double size = numbers_.Font && numbers_.StandardFont < 0 ? numbers_.Font->size : numbers_.FontSize;
  size_->setEditText(QString::number(static_cast<int>(size)));
  color_ = FromWindowsColor(numbers_.Color);
  UpdatePreview();
}

bool OptionPageNumberPage::Store() {
  bool valid = true;
  // CheckNumber runs before the &&, so all three edits are marked even when an earlier one already
  // failed.
  for (QLineEdit* e : {begin_, end_, offset_}) valid = CheckNumber(e) && valid;
  if (!valid) return false;
  numbers_.Enabled = on_->isChecked();
  numbers_.PageBegin = begin_->text().toInt();
  numbers_.PageEnd = end_->text().toInt();
  numbers_.Offset = offset_->text().toInt();
  numbers_.NumberType = type_->currentIndex() + 1;
  // Position index 0..2 is stored back as 3..5.
  numbers_.Position = position_->currentIndex() + 3;
  numbers_.Color = ToWindowsColor(color_);
  numbers_.Prefix = Std(prefix_->text());
  bool ok = false;
  int size = size_->currentText().toInt(&ok);
  if (!ok) size = 12;
  const int font = font_->currentIndex();
  // A standard font clears Font, and a named font sets StandardFont to -1 and carries the size; an
  // index of -1 (no selection) changes neither.
  if (font >= 0 && font < kStandardFonts) {
    numbers_.StandardFont = font;
    numbers_.FontSize = size;
    numbers_.Font.reset();
  } else if (font >= kStandardFonts) {
    numbers_.StandardFont = -1;
    numbers_.Font = postprocess::PageNumberFont{Std(font_->currentText()), static_cast<double>(size)};
  }
  // This page saves its own registry group as part of Store.
  numbers_.SaveToRegistry();
  return true;
}

}  // namespace veltrane::ui
