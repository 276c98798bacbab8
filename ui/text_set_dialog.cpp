/*
 * Edits one text watermark through a working copy of its settings. The constructor builds the
 * groups, fills the font list, connects the controls and then shows the copy with Fill, which sets
 * the controls with guard_ off and turns it on at the end. After that, each change runs
 * TakeControls into the copy and restarts the single-shot timer that redraws the preview. A unit
 * or percentage switch refills the controls. accept checks the name, then writes the name and the
 * copy into the entry.
 */
#include "ui/text_set_dialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>

#include <fstream>

#include "platform/atomic_file.h"
#include "platform/font_families.h"
#include "postprocess/page_number.h"
#include "settings/language.h"
#include "settings/text_compare.h"
#include "ui/language_widgets.h"
#include "ui/option_controls.h"
#include "ui/watermark_editor_parts.h"
#include "ui/watermark_preview.h"
#include "ui/watermark_preview_frame.h"
#include "ui/watermark_units.h"
#include "watermark/text_watermark.h"
#include "watermark/watermark.h"
#include "watermark/watermark_list.h"

namespace veltrane::ui {
namespace {

// Only the first this-many names of the font list get the standard icon, and only their indices
// are stored as StandardFont or read back from it.
constexpr int kStandardFonts = 14;

// Unpacks a color held as red in the low byte, green in the next and blue in the third: 0xFF8000
// gives red 0x00, green 0x80, blue 0xFF.
QColor FromWindowsColor(int c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

}  // namespace

// entry_ and list_ are kept as references, so both must outlive the dialog; only accept changes
// the entry.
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
  // Index 0 inserts nothing: the activated handler below skips it and appends the item data of any
  // other entry to the text.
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
  tile_x_ = new DistanceEdit("edttitlex", "upx", layout_group);
  tile_y_ = new DistanceEdit("edttitley", "upy", layout_group);
  tile_labels_[0] = NamedLabel("lblOffX", tr("Off&X:"), tile_x_->Edit(), layout_group);
  tile_labels_[1] = NamedLabel("lblOffY", tr("Off&Y:"), tile_y_->Edit(), layout_group);
  auto* layout_grid = new QGridLayout(layout_group);
  layout_grid->addWidget(NamedLabel("lblLayout", tr("Layo&ut:"), layout_, layout_group), 0, 0);
  layout_grid->addWidget(layout_, 0, 1, 1, 2);
  layout_grid->addWidget(tile_, 1, 0, 1, 2);
  layout_grid->addWidget(background_, 1, 2);
  layout_grid->addWidget(tile_labels_[0], 2, 0);
  layout_grid->addWidget(tile_x_->Edit(), 2, 1);
  layout_grid->addWidget(tile_x_->Spin(), 2, 2);
  layout_grid->addWidget(tile_labels_[1], 3, 0);
  layout_grid->addWidget(tile_y_->Edit(), 3, 1);
  layout_grid->addWidget(tile_y_->Spin(), 3, 2);

  position_ = new PositionGroup(this);
  margins_ = new MarginsGroup("cbPercentage", tr("Use %(&p)"), this);

  auto* effect = Named(new QGroupBox(tr("Text Effect"), this), "gbTextEffect");
  const EffectControls effects = AddEffectControls(new QGridLayout(effect), tr("O&pacity:"), tr("De&gree"));
  opacity_ = effects.opacity;
  rotation_ = effects.rotation;
  auto* unit_group = UnitGroup("cbunit", tr("&Metric units"), &unit_, this);
  auto* buttons = OkCancelButtons(this, &ok_);

  preview_ = new WatermarkPreviewFrame(QSize(kPreviewPageWidth, kPreviewPageHeight), this);
  LayOutEditor(this, {name_group, props, layout_group}, {position_, margins_}, {effect, unit_group}, preview_,
               buttons);
  // Restarting a running single-shot timer pushes its timeout back, so a burst of changes ends in
  // one RefreshPreview.
  refresh_ = new QTimer(this);
  refresh_->setSingleShot(true);
  connect(refresh_, &QTimer::timeout, this, &TfrmTextSet::RefreshPreview);

  // Runs before any connection is made, so adding the fonts fires neither Changed nor
  // UpdateEnabling.
  FillFontList();
  ApplyLanguageSection(*this, "frmTextSet");

  // Every change goes into the working copy.
  connect(text_, &QLineEdit::textEdited, this, &TfrmTextSet::Changed);
  for (DistanceEdit* d : {tile_x_, tile_y_}) connect(d, &DistanceEdit::changed, this, &TfrmTextSet::Changed);
  connect(margins_, &MarginsGroup::changed, this, &TfrmTextSet::Changed);
  for (QCheckBox* b : {embed_, bold_, italic_, underline_, tile_, background_})
    connect(b, &QCheckBox::toggled, this, &TfrmTextSet::Changed);
  for (QComboBox* c : {font_, layout_}) connect(c, &QComboBox::currentIndexChanged, this, &TfrmTextSet::Changed);
  for (QSpinBox* s : {size_, rotation_}) connect(s, &QSpinBox::valueChanged, this, &TfrmTextSet::Changed);
  connect(opacity_, &QSlider::valueChanged, this, &TfrmTextSet::Changed);
  connect(position_, &PositionGroup::changed, this, &TfrmTextSet::Changed);
  // A new unit or percentage mode changes how every distance is shown, so these signals refill all
  // controls instead of reading them.
  connect(unit_, &QComboBox::currentIndexChanged, this, &TfrmTextSet::UnitChanged);
  connect(margins_->PercentageBox(), &QCheckBox::toggled, this, &TfrmTextSet::UnitChanged);
  connect(name_, &QLineEdit::textChanged, this, &TfrmTextSet::UpdateEnabling);
  // Connected after the Changed connections of the same signals, so Qt runs TakeControls first and
  // UpdateEnabling sees the copy's new font name.
  connect(font_, &QComboBox::currentIndexChanged, this, &TfrmTextSet::UpdateEnabling);
  connect(layout_, &QComboBox::currentIndexChanged, this, &TfrmTextSet::UpdateEnabling);
  connect(tile_, &QCheckBox::toggled, this, &TfrmTextSet::UpdateEnabling);
  // activated fires only on a user's choice. setText does not emit textEdited, so Changed is
  // called by hand to take the new text.
  connect(macro_, &QComboBox::activated, this, [this](int index) {
    if (index <= 0) return;
    text_->setText(text_->text() + macro_->itemData(index).toString());
    Changed();
  });
  // The color dialog opens on the current color and returns an invalid color when cancelled.
  // Packing red 255, green 128, blue 0 gives 0x0080FF.
  connect(color_, &QPushButton::clicked, this, [this] {
    const QColor chosen = QColorDialog::getColor(FromWindowsColor(color_value_), this);
    if (!chosen.isValid()) return;
    color_value_ = chosen.red() | chosen.green() << 8 | chosen.blue() << 16;
    Changed();
  });

  name_->setText(Qs(entry_.Name));
  setWindowTitle(adding_ ? Qs(settings::LangString(61))
                         : Qs(settings::LangString(62)) + " - (" + Qs(entry_.Name) + ")");
  // Fill ends with Changed, which starts the timer at 0, so the first preview is drawn once the
  // event loop runs; UpdateEnabling then follows the filled controls.
  Fill();
  UpdateEnabling();
}

TfrmTextSet::~TfrmTextSet() = default;

// Reads one font name per line, dropping a trailing carriage return and blank lines. With no
// names, the standard names and then the TrueType families are listed and written back with CRLF
// endings.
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

// With guard_ off, the signals fired by the setters below reach Changed and UnitChanged but change
// nothing; UnitChanged also calls Fill.
void TfrmTextSet::Fill() {
  guard_ = false;
  const auto& c = *copy_;
  const auto unit = c.Unitofwm;
  text_->setText(Qs(c.Text));
  // A StandardFont in range picks its entry by index; otherwise the name is matched ignoring case,
  // and with no match the combo shows no font.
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
  const SpinLimits limits = LimitsFor(c.Percentage, unit);
  tile_x_->Show(c.Tilew, unit, limits.tile_x_max, limits.tile_step);
  tile_y_->Show(c.Tileh, unit, limits.tile_y_max, limits.tile_step);
  position_->SetPosition(c.Position);
  margins_->Fill(c);
  {
    const QSignalBlocker block(unit_);
    unit_->setCurrentIndex(unit);
  }
  opacity_->setValue(c.Opacity);
  rotation_->setValue(c.Rotation);
  guard_ = true;
  // Changed writes the controls straight back, so a stored fontsize of -12 becomes 12, and 0
  // becomes the spin's minimum 1.
  Changed();
}

// A font combo with no selection and a position group with no pressed button leave the stored font
// and position as they were.
void TfrmTextSet::TakeControls() {
  auto& c = *copy_;
  c.Text = Std(text_->text());
  c.Embed = embed_->isChecked();
  // Unit and percentage mode go in first, since margins_->Take at the end reads the margin edits
  // with them.
  c.Unitofwm = static_cast<watermark::TWmUnit>(unit_->currentIndex());
  c.Percentage = margins_->PercentageBox()->isChecked();
  if (font_->currentIndex() >= 0) {
    c.fontname = Std(font_->currentText());
    c.StandardFont = -1;
    // StandardFont becomes the index of the chosen name only when it matches, ignoring case, one
    // of the first kStandardFonts entries; any other font stores -1.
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
  if (position_->Position() >= 0) c.Position = static_cast<watermark::TwmPosition>(position_->Position());
  c.Tilew = tile_x_->Points();
  c.Tileh = tile_y_->Points();
  c.Layout = layout_->currentIndex() == 1 ? watermark::wm_strech : watermark::wm_fit;
  c.Opacity = opacity_->value();
  // Rotation is normalized into 0...359: -90 gives (-90 + 360) % 360 = 270, and 359 stays 359.
  c.Rotation = (rotation_->value() % 360 + 360) % 360;
  margins_->Take(c);
}

void TfrmTextSet::Changed() {
  QPixmap swatch(16, 16);
  swatch.fill(FromWindowsColor(color_value_));
  color_->setIcon(QIcon(swatch));
  if (!guard_) return;
  TakeControls();
  // Text typed into the text edit waits 500 ms, restarted by each key, so the preview is redrawn
  // after a pause; other changes redraw on the next pass of the event loop.
  refresh_->start(sender() == text_ ? 500 : 0);
}

void TfrmTextSet::RefreshPreview() {
  std::string error;
  preview_page_ = WatermarkPreview(*copy_, &error);
  if (preview_page_.isNull()) return preview_->ShowProblem(Qs(error));
  preview_->ShowPage(preview_page_);
}

// Only the mode is stored; the copy already holds the last taken distances, so Fill shows them
// again in the new unit or as percentages.
void TfrmTextSet::UnitChanged() {
  if (!guard_) return;
  copy_->Unitofwm = static_cast<watermark::TWmUnit>(unit_->currentIndex());
  copy_->Percentage = margins_->PercentageBox()->isChecked();
  Fill();
}

// Size needs the Fix layout, the tile offsets need tiling, and the position buttons need both.
// Embedding is offered only for a font StandardFontIndex does not find, and OK needs a name.
void TfrmTextSet::UpdateEnabling() {
  const bool fix = layout_->currentIndex() == 0;
  size_label_->setEnabled(fix);
  size_->setEnabled(fix);
  const bool tile = tile_->isChecked();
  tile_x_->SetEnabled(tile);
  tile_y_->SetEnabled(tile);
  for (QWidget* label : tile_labels_) label->setEnabled(tile);
  position_->SetButtonsEnabled(fix && !tile);
  embed_->setEnabled(postprocess::StandardFontIndex(copy_->fontname) < 0);
  ok_->setEnabled(!name_->text().isEmpty());
}

// Refuses an empty name and, when adding, a name already in the list ignoring case, e.g. "Draft"
// beside "DRAFT"; the warning leaves the dialog open. Only then are the name and copy written.
void TfrmTextSet::accept() {
  const QString name = name_->text();
  auto warn = [this](const std::string& text) { EditorWarning(this, text); };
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
