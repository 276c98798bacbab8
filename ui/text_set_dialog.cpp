#include "ui/text_set_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <fstream>

#include "platform/atomic_file.h"
#include "platform/font_families.h"
#include "postprocess/page_number.h"
#include "settings/language.h"
#include "settings/text_compare.h"
#include "ui/language_widgets.h"
#include "ui/option_controls.h"
#include "ui/watermark_preview.h"
#include "ui/watermark_units.h"
#include "watermark/text_watermark.h"
#include "watermark/watermark.h"
#include "watermark/watermark_list.h"

namespace veltrane::ui {
namespace {

constexpr int kStandardFonts = 14;
const char* const kPositionNames[9] = {"btnLT", "btnLM", "btnLB", "btnMT", "btnMM", "btnMB", "btnRT", "btnRM", "btnRB"};

QSpinBox* Arrows(const char* name, QWidget* parent) {
  auto* spin = Named(new QSpinBox(parent), name);
  spin->setFixedWidth(spin->sizeHint().height());
  spin->setFocusPolicy(Qt::NoFocus);
  return spin;
}

QColor FromWindowsColor(int c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

}  // namespace

TfrmTextSet::TfrmTextSet(watermark::TWaterMark& entry, bool adding, const watermark::TWatermarkList& list,
                         std::filesystem::path font_list_file, QWidget* parent)
    : QDialog(parent), entry_(entry), adding_(adding), list_(list), font_list_file_(std::move(font_list_file)),
      copy_(std::make_unique<watermark::TextWatermark>()) {
  setObjectName(QStringLiteral("frmTextSet"));
  // The working copy.
  copy_->Assign(entry_.Settings());

  auto* name_group = Named(new QGroupBox(tr("Text Name"), this), "gbTextName");
  name_ = Named(new QLineEdit(name_group), "edttextname");
  text_ = Named(new QLineEdit(name_group), "edttext");
  macro_ = NamedList("cmbmacro",
                     {tr("None"), "%Title%", "%Subject%", "%Author%", "%Keywords%", "%Filename%",
                      "%LocalDate(YY-MM-DD)%", "%LocalDate(DD-MM-YY)%", "%LocalTime%"},
                     name_group);
  // The macro itself, whatever the language file calls the entry.
  for (int i = 1; i < macro_->count(); ++i) macro_->setItemData(i, macro_->itemText(i));
  auto* name_form = new QFormLayout(name_group);
  name_form->addRow(NamedLabel("lblName", tr("&Name:"), name_, name_group), name_);
  name_form->addRow(NamedLabel("lblText", tr("Te&xt:"), text_, name_group), text_);
  name_form->addRow(NamedLabel("lblMacro", tr("&Macro:"), macro_, name_group), macro_);

  auto* props = Named(new QGroupBox(tr("Text Properties"), this), "gbTextProperties");
  font_ = Named(new QComboBox(props), "cbFont");
  embed_ = Named(new QCheckBox(tr("Embeded Font"), props), "cbEmbed");
  size_ = Named(new QSpinBox(props), "edtsize");
  size_->setRange(1, 9999);
  KeyFilter::Install(size_, QStringLiteral("0123456789"), false);
  size_label_ = NamedLabel("lblSize", tr("&Size:"), size_, props);
  bold_ = Named(new QCheckBox(tr("Bol&d"), props), "cbBold");
  italic_ = Named(new QCheckBox(tr("&Italic"), props), "cbItalic");
  underline_ = Named(new QCheckBox(tr("&Underline"), props), "cbUnderline");
  color_ = Named(new QPushButton(tr("&Color:"), props), "bColor");
  auto* props_grid = new QGridLayout(props);
  props_grid->addWidget(NamedLabel("lblFont", tr("&Font:"), font_, props), 0, 0);
  props_grid->addWidget(font_, 0, 1, 1, 3);
  props_grid->addWidget(embed_, 1, 1, 1, 3);
  props_grid->addWidget(size_label_, 2, 0);
  props_grid->addWidget(size_, 2, 1);
  props_grid->addWidget(color_, 2, 2, 1, 2);
  props_grid->addWidget(bold_, 3, 1);
  props_grid->addWidget(italic_, 3, 2);
  props_grid->addWidget(underline_, 3, 3);

  auto* layout_group = Named(new QGroupBox(tr("Text Layout"), this), "gbTextLayout");
  layout_ = NamedList("cbLayout", {tr("Fix"), tr("Fit to margins")}, layout_group);
  tile_ = Named(new QCheckBox(tr("Til&e Style"), layout_group), "cbTile");
  background_ = Named(new QCheckBox(tr("&As background"), layout_group), "cbBackground");
  tile_x_ = Named(new QLineEdit(layout_group), "edttitlex");
  tile_y_ = Named(new QLineEdit(layout_group), "edttitley");
  tile_x_spin_ = Arrows("upx", layout_group);
  tile_y_spin_ = Arrows("upy", layout_group);
  tile_labels_[0] = NamedLabel("lblOffX", tr("Off&X:"), tile_x_, layout_group);
  tile_labels_[1] = NamedLabel("lblOffY", tr("Off&Y:"), tile_y_, layout_group);
  auto* layout_grid = new QGridLayout(layout_group);
  layout_grid->addWidget(NamedLabel("lblLayout", tr("Layo&ut:"), layout_, layout_group), 0, 0);
  layout_grid->addWidget(layout_, 0, 1, 1, 2);
  layout_grid->addWidget(tile_, 1, 0, 1, 2);
  layout_grid->addWidget(background_, 1, 2);
  layout_grid->addWidget(tile_labels_[0], 2, 0);
  layout_grid->addWidget(tile_x_, 2, 1);
  layout_grid->addWidget(tile_x_spin_, 2, 2);
  layout_grid->addWidget(tile_labels_[1], 3, 0);
  layout_grid->addWidget(tile_y_, 3, 1);
  layout_grid->addWidget(tile_y_spin_, 3, 2);

  auto* position_group = Named(new QGroupBox(tr("Position in margins"), this), "gbPosition");
  position_ = new QButtonGroup(this);
  auto* position_grid = new QGridLayout(position_group);
  for (int i = 0; i < 9; ++i) {
    auto* b = Named(new QToolButton(position_group), kPositionNames[i]);
    b->setCheckable(true);
    b->setFixedSize(28, 28);
    position_->addButton(b, i);
    position_grid->addWidget(b, i % 3, i / 3);  // columns left, middle, right; rows top to bottom
  }

  auto* margin_group = Named(new QGroupBox(tr("Margins"), this), "gbMargins");
  auto* margin_grid = new QGridLayout(margin_group);
  const char* edit_names[4] = {"edttop", "edtleft", "edtright", "edtbottom"};
  const char* spin_names[4] = {"uptop", "upleft", "upright", "upbottom"};
  const QString captions[4] = {tr("&Top:"), tr("&Left:"), tr("&Right:"), tr("&Bottom:")};
  const char* label_names[4] = {"lblTop", "lblLeft", "lblRight", "lblBottom"};
  for (int i = 0; i < 4; ++i) {
    margins_[i] = Named(new QLineEdit(margin_group), edit_names[i]);
    margin_spins_[i] = Arrows(spin_names[i], margin_group);
    margin_grid->addWidget(NamedLabel(label_names[i], captions[i], margins_[i], margin_group), i, 0);
    margin_grid->addWidget(margins_[i], i, 1);
    margin_grid->addWidget(margin_spins_[i], i, 2);
  }
  percentage_ = Named(new QCheckBox(tr("Use %(&p)"), margin_group), "cbPercentage");
  margin_grid->addWidget(percentage_, 4, 0, 1, 3);

  auto* effect = Named(new QGroupBox(tr("Text Effect"), this), "gbTextEffect");
  opacity_ = Named(new QSlider(Qt::Horizontal, effect), "tbOpacity");
  opacity_->setRange(0, 255);
  rotation_ = Named(new QSpinBox(effect), "edtRotation");
  rotation_->setRange(-359, 359);
  auto* effect_grid = new QGridLayout(effect);
  effect_grid->addWidget(NamedLabel("lblOpacity", tr("O&pacity:"), opacity_, effect), 0, 0);
  effect_grid->addWidget(NamedLabel("lblOpacity0", tr("0%"), nullptr, effect), 0, 1);
  effect_grid->addWidget(opacity_, 0, 2);
  effect_grid->addWidget(NamedLabel("lblOpacity100", tr("100%"), nullptr, effect), 0, 3);
  effect_grid->addWidget(NamedLabel("lblRotation", tr("Rotation:"), rotation_, effect), 1, 0);
  effect_grid->addWidget(rotation_, 1, 2);
  effect_grid->addWidget(NamedLabel("lblDegree", tr("De&gree"), rotation_, effect), 1, 3);

  auto* unit_group = Named(new QGroupBox(tr("&Metric units"), this), "gbUnit");
  unit_ = NamedList("cbunit", {tr("Inches"), tr("Millimeters"), tr("Points")}, unit_group);
  (new QVBoxLayout(unit_group))->addWidget(unit_);

  auto* buttons = new QDialogButtonBox(this);
  ok_ = Named(buttons->addButton(tr("&OK"), QDialogButtonBox::AcceptRole), "btnOK");
  Named(buttons->addButton(tr("&Cancel"), QDialogButtonBox::RejectRole), "btnCancel");
  connect(buttons, &QDialogButtonBox::accepted, this, &TfrmTextSet::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TfrmTextSet::reject);

  auto* left = new QVBoxLayout;
  left->addWidget(name_group);
  left->addWidget(props);
  left->addWidget(layout_group);
  auto* right = new QGridLayout;
  right->addWidget(position_group, 0, 0);
  right->addWidget(margin_group, 0, 1);
  right->addWidget(effect, 1, 0, 1, 2);
  right->addWidget(unit_group, 2, 0, 1, 2);
  right->setRowStretch(3, 1);
  preview_ = Named(new QLabel(this), "imgPreview");
  preview_->setFixedSize(kPreviewPageWidth / 3, kPreviewPageHeight / 3);
  preview_->setFrameShape(QFrame::Box);
  preview_->setAlignment(Qt::AlignCenter);
  right->addWidget(preview_, 0, 2, 4, 1);
  refresh_ = new QTimer(this);
  refresh_->setSingleShot(true);
  connect(refresh_, &QTimer::timeout, this, &TfrmTextSet::RefreshPreview);
  auto* row = new QHBoxLayout;
  row->addLayout(left);
  row->addLayout(right);
  auto* column = new QVBoxLayout(this);
  column->addLayout(row);
  column->addWidget(buttons);

  FillFontList();
  ApplyLanguageSection(*this, "frmTextSet");

  // Every change goes into the working copy.
  for (QLineEdit* e : {text_, tile_x_, tile_y_, margins_[0], margins_[1], margins_[2], margins_[3]})
    connect(e, &QLineEdit::textEdited, this, &TfrmTextSet::Changed);
  for (QCheckBox* b : {embed_, bold_, italic_, underline_, tile_, background_})
    connect(b, &QCheckBox::toggled, this, &TfrmTextSet::Changed);
  for (QComboBox* c : {font_, layout_}) connect(c, &QComboBox::currentIndexChanged, this, &TfrmTextSet::Changed);
  for (QSpinBox* s : {size_, rotation_}) connect(s, &QSpinBox::valueChanged, this, &TfrmTextSet::Changed);
  connect(opacity_, &QSlider::valueChanged, this, &TfrmTextSet::Changed);
  connect(position_, &QButtonGroup::idClicked, this, &TfrmTextSet::Changed);
  connect(unit_, &QComboBox::currentIndexChanged, this, &TfrmTextSet::UnitChanged);
  connect(percentage_, &QCheckBox::toggled, this, &TfrmTextSet::UnitChanged);
  connect(name_, &QLineEdit::textChanged, this, &TfrmTextSet::UpdateEnabling);
  connect(font_, &QComboBox::currentIndexChanged, this, &TfrmTextSet::UpdateEnabling);
  connect(layout_, &QComboBox::currentIndexChanged, this, &TfrmTextSet::UpdateEnabling);
  connect(tile_, &QCheckBox::toggled, this, &TfrmTextSet::UpdateEnabling);
  connect(macro_, &QComboBox::activated, this, [this](int index) {
    if (index <= 0) return;
    text_->setText(text_->text() + macro_->itemData(index).toString());
    Changed();
  });
  connect(color_, &QPushButton::clicked, this, [this] {
    const QColor chosen = QColorDialog::getColor(FromWindowsColor(color_value_), this);
    if (!chosen.isValid()) return;
    color_value_ = chosen.red() | chosen.green() << 8 | chosen.blue() << 16;
    Changed();
  });
  for (int i = 0; i < 4; ++i) {
    connect(margin_spins_[i], &QSpinBox::valueChanged, this, [this, i](int v) {
      margins_[i]->setText(QString::number(v));
      CheckMargin(i);
      Changed();
    });
    connect(margins_[i], &QLineEdit::editingFinished, this, [this, i] {
      if (margins_[i]->text().trimmed().isEmpty()) margins_[i]->setText(QStringLiteral("0"));
    });
  }
  for (auto [edit, spin] : {std::pair{tile_x_, tile_x_spin_}, std::pair{tile_y_, tile_y_spin_}})
    connect(spin, &QSpinBox::valueChanged, this, [this, edit = edit](int v) {
      edit->setText(QString::number(v));
      Changed();
    });
  // Key filters: margins digits (and "." unless percentages or points), tile offsets likewise.
  class EditorKeys : public QObject {
   public:
    EditorKeys(TfrmTextSet* owner, bool margin) : QObject(owner), owner_(owner), margin_(margin) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::KeyRelease && margin_) {
        for (int i = 0; i < 4; ++i)
          if (watched == owner_->margins_[i]) owner_->CheckMargin(i);
        return false;
      }
      if (event->type() != QEvent::KeyPress) return false;
      const QString t = static_cast<QKeyEvent*>(event)->text();
      if (t.isEmpty() || !t.at(0).isPrint()) return false;
      auto* edit = static_cast<QLineEdit*>(watched);
      // At most four characters typed into a margin; a shown value may be longer ("25.44").
      if (margin_ && edit->text().size() >= 4 && !edit->hasSelectedText()) return true;
      const bool point_allowed = owner_->unit_->currentIndex() != watermark::wmu_point &&
                                 !(margin_ && owner_->percentage_->isChecked());
      for (QChar c : t)
        if (!(c.isDigit() || (c == '.' && point_allowed))) return true;
      return false;
    }

   private:
    TfrmTextSet* owner_;
    bool margin_;
  };
  for (QLineEdit* m : margins_) m->installEventFilter(new EditorKeys(this, true));
  for (QLineEdit* t : {tile_x_, tile_y_}) t->installEventFilter(new EditorKeys(this, false));
  KeyFilter::Install(rotation_, QStringLiteral("0123456789-"), false);

  name_->setText(Qs(entry_.Name));
  setWindowTitle(adding_ ? Qs(settings::LangString(61))
                         : Qs(settings::LangString(62)) + " - (" + Qs(entry_.Name) + ")");
  Fill();
  UpdateEnabling();
}

TfrmTextSet::~TfrmTextSet() = default;

void TfrmTextSet::FillFontList() {
  QStringList names;
  std::ifstream in(font_list_file_);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) names << Qs(line);
  }
  if (names.isEmpty()) {
    std::string file;
    for (const auto& n : postprocess::StandardFontListNames()) names << Qs(n);
    for (const auto& n : platform::TrueTypeFamilies()) names << Qs(n);
    for (const QString& n : names) file += Std(n) + "\r\n";
    platform::WriteFileAtomically(font_list_file_, file);  // a cache: failing to write costs nothing
  }
  const QIcon standard = style()->standardIcon(QStyle::SP_FileIcon);
  const QIcon truetype = style()->standardIcon(QStyle::SP_FileDialogDetailedView);
  for (int i = 0; i < names.size(); ++i) font_->addItem(i < kStandardFonts ? standard : truetype, names[i]);
}

void TfrmTextSet::Fill() {
  guard_ = false;
  const auto& c = *copy_;
  const auto unit = c.Unitofwm;
  const bool pct = c.Percentage;
  text_->setText(Qs(c.Text));
  int font = c.StandardFont >= 0 && c.StandardFont < kStandardFonts ? c.StandardFont : -1;
  for (int i = 0; font < 0 && i < font_->count(); ++i)
    if (settings::SameTextIgnoringCase(Std(font_->itemText(i)), c.fontname)) font = i;
  font_->setCurrentIndex(font);
  embed_->setChecked(c.Embed);
  size_->setValue(std::abs(c.fontsize));
  bold_->setChecked(c.fontstyle & watermark::fsBold);
  italic_->setChecked(c.fontstyle & watermark::fsItalic);
  underline_->setChecked(c.fontstyle & watermark::fsUnderline);
  color_value_ = c.fontcolor;
  layout_->setCurrentIndex(c.Layout == watermark::wm_strech ? 1 : 0);
  tile_->setChecked(c.IsTile);
  background_->setChecked(c.IsBackground);
  const SpinLimits limits = LimitsFor(pct, unit);
  tile_x_spin_->setRange(0, limits.tile_x_max);
  tile_y_spin_->setRange(0, limits.tile_y_max);
  tile_x_spin_->setSingleStep(limits.tile_step);
  tile_y_spin_->setSingleStep(limits.tile_step);
  const ShownValue tx = ShowMargin(c.Tilew, 0, false, unit), ty = ShowMargin(c.Tileh, 0, false, unit);
  tile_x_spin_->setValue(tx.spin);
  tile_y_spin_->setValue(ty.spin);
  tile_x_->setText(tx.text);
  tile_y_->setText(ty.text);
  if (auto* b = position_->button(c.Position)) b->setChecked(true);
  const double values[4] = {c.marTop, c.marLeft, c.marRight, c.marBottom};
  for (int i = 0; i < 4; ++i) {
    const bool vertical = i == 0 || i == 3;
    margin_spins_[i]->setRange(0, vertical ? limits.top_bottom_max : limits.left_right_max);
    margin_spins_[i]->setSingleStep(limits.margin_step);
    const ShownValue shown = ShowMargin(values[i], vertical ? kReferenceHeight : kReferenceWidth, pct, unit);
    margin_spins_[i]->setValue(shown.spin);
    margins_[i]->setText(shown.text);
  }
  {
    QSignalBlocker block_pct(percentage_), block_unit(unit_);
    percentage_->setChecked(pct);
    unit_->setCurrentIndex(unit);
  }
  opacity_->setValue(c.Opacity);
  rotation_->setValue(c.Rotation);
  guard_ = true;
  Changed();
}

void TfrmTextSet::TakeControls() {
  auto& c = *copy_;
  c.Text = Std(text_->text());
  c.Embed = embed_->isChecked();
  c.Unitofwm = static_cast<watermark::TWmUnit>(unit_->currentIndex());
  c.Percentage = percentage_->isChecked();
  if (font_->currentIndex() >= 0) {
    c.fontname = Std(font_->currentText());
    c.StandardFont = -1;
    for (int i = 0; i < kStandardFonts && i < font_->count(); ++i)
      if (settings::SameTextIgnoringCase(Std(font_->itemText(i)), c.fontname)) {
        c.StandardFont = i;
        break;
      }
  }
  c.fontsize = size_->value();
  c.fontcolor = color_value_;
  c.fontstyle = (bold_->isChecked() ? watermark::fsBold : 0) | (italic_->isChecked() ? watermark::fsItalic : 0) |
                (underline_->isChecked() ? watermark::fsUnderline : 0);
  c.IsBackground = background_->isChecked();
  c.IsTile = tile_->isChecked();
  if (position_->checkedId() >= 0) c.Position = static_cast<watermark::TwmPosition>(position_->checkedId());
  c.Tilew = ReadDistance(tile_x_->text(), c.Unitofwm);
  c.Tileh = ReadDistance(tile_y_->text(), c.Unitofwm);
  c.Layout = layout_->currentIndex() == 1 ? watermark::wm_strech : watermark::wm_fit;
  c.Opacity = opacity_->value();
  c.Rotation = (rotation_->value() % 360 + 360) % 360;
  c.marTop = ReadMargin(margins_[0]->text(), c.Percentage, c.Unitofwm);
  c.marLeft = ReadMargin(margins_[1]->text(), c.Percentage, c.Unitofwm);
  c.marRight = ReadMargin(margins_[2]->text(), c.Percentage, c.Unitofwm);
  c.marBottom = ReadMargin(margins_[3]->text(), c.Percentage, c.Unitofwm);
}

void TfrmTextSet::Changed() {
  QPixmap swatch(16, 16);
  swatch.fill(FromWindowsColor(color_value_));
  color_->setIcon(QIcon(swatch));
  if (!guard_) return;
  TakeControls();
  refresh_->start(sender() == text_ ? 500 : 0);
}

void TfrmTextSet::RefreshPreview() {
  std::string error;
  preview_page_ = TextWatermarkPreview(*copy_, &error);
  if (preview_page_.isNull()) {
    preview_->setText(Qs(error));
    return;
  }
  preview_->setPixmap(QPixmap::fromImage(
      preview_page_.scaled(preview_->contentsRect().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TfrmTextSet::UnitChanged() {
  if (!guard_) return;
  copy_->Unitofwm = static_cast<watermark::TWmUnit>(unit_->currentIndex());
  copy_->Percentage = percentage_->isChecked();
  Fill();
}

void TfrmTextSet::CheckMargin(int which) {
  if (margins_[which]->text().trimmed().isEmpty()) return;
  const int opposite = margin_spins_[3 - which]->value();  // top with bottom, left with right
  const int typed = static_cast<int>(margins_[which]->text().toDouble());
  const int replaced = CheckedMargin(typed, opposite, which == 0 || which == 3, percentage_->isChecked(),
                                     static_cast<watermark::TWmUnit>(unit_->currentIndex()));
  if (replaced < 0) return;
  QSignalBlocker block(margin_spins_[which]);
  margin_spins_[which]->setValue(replaced);
  margins_[which]->setText(QString::number(replaced));
  Changed();
}

void TfrmTextSet::UpdateEnabling() {
  const bool fix = layout_->currentIndex() == 0;
  size_label_->setEnabled(fix);
  size_->setEnabled(fix);
  const bool tile = tile_->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(tile_x_), static_cast<QWidget*>(tile_y_),
                     static_cast<QWidget*>(tile_x_spin_), static_cast<QWidget*>(tile_y_spin_), tile_labels_[0],
                     tile_labels_[1]})
    w->setEnabled(tile);
  for (QAbstractButton* b : position_->buttons()) b->setEnabled(fix && !tile);
  embed_->setEnabled(postprocess::StandardFontIndex(copy_->fontname) < 0);
  ok_->setEnabled(!name_->text().isEmpty());
}

void TfrmTextSet::accept() {
  const QString name = name_->text();
  auto warn = [this](const std::string& text) {
    QMessageBox::warning(this, QStringLiteral("Warnning"), Qs(text));
  };
  if (name.isEmpty()) return warn(settings::LangString(75));
  if (adding_)
    for (int i = 0; i < list_.Count(); ++i)
      if (settings::SameTextIgnoringCase(list_[i].Name, Std(name)))
        return warn(settings::FormatMessage(settings::LangString(74), {Std(name)}));
  TakeControls();
  entry_.Name = Std(name);
  entry_.Settings().Assign(*copy_);
  QDialog::accept();
}

}  // namespace veltrane::ui
