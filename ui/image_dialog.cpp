/*
 * Edits one image watermark in a dialog that works on a private ImageWatermark copy. The
 * constructor builds the controls, connects each of them to Changed and calls Fill, which shows
 * the copy with guard_ off and then turns it on. From then on each change takes the controls into
 * the copy, updates enabling and schedules a preview redraw on a zero-delay single-shot timer. A
 * picture named in the image edit is decoded by ReadPicture, stored in the copy as Base64, and the
 * controls are refilled. accept validates the picture, the name and, when adding, its uniqueness,
 * then writes the copy into the entry.
 */
#include "ui/image_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

#include "pdf/content/image.h"
#include "pdf/content/image_limits.h"
#include "settings/language.h"
#include "settings/text_compare.h"
#include "ui/language_widgets.h"
#include "ui/option_controls.h"
#include "ui/watermark_editor_parts.h"
#include "ui/watermark_preview.h"
#include "ui/watermark_preview_frame.h"
#include "ui/watermark_units.h"
#include "watermark/base64.h"
#include "watermark/image_watermark.h"
#include "watermark/watermark.h"
#include "watermark/watermark_list.h"

namespace veltrane::ui {
namespace {
constexpr int kLargestSize = 800;  // the size spins' maximum, in the unit

// The file's bytes and its picture as the image layer that stamps the output decodes it, so
// that what the output would refuse is refused now; why not, or empty.
std::string ReadPicture(const QString& file, std::string* bytes, pdf::DecodedImage* picture) {
  // Read no more than the image layer would take.
  if (static_cast<std::uint64_t>(QFileInfo(file).size()) > pdf::CurrentImageLimits().maxFileBytes)
    return "the picture file is too large";
  // The size is checked before any byte is read; a file that cannot be opened returns the device's
  // error text.
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) return Std(in.errorString());
  const QByteArray read = in.readAll();
  // bytes is filled before decoding, so after a decode failure it still holds the file; callers
  // use it only when the result is empty.
  bytes->assign(read.constData(), static_cast<size_t>(read.size()));
  try {
    *picture = pdf::DecodeImage(*bytes, 1);
  } catch (const pdf::ImageDecodeError& e) {
    // Decode and allocation failures become the returned reason; other exceptions are not caught
    // here.
    return e.what();
  } catch (const std::bad_alloc&) {
    return "not enough memory for the picture";
  }
  // Empty means the picture was accepted.
  return {};
}
}  // namespace

TfrmImage::TfrmImage(watermark::TWaterMark& entry, bool adding, const watermark::TWatermarkList& list,
                     QWidget* parent)
    : QDialog(parent), entry_(entry), adding_(adding), list_(list),
      copy_(std::make_unique<watermark::ImageWatermark>()) {
  setObjectName(QStringLiteral("frmImage"));
  // entry_ stays untouched until accept, so Cancel drops every change.
  copy_->Assign(entry_.Settings());  // the working copy

  auto* name_group = Named(new QGroupBox(tr("Image Name"), this), "gbImageName");
  name_ = Named(new QLineEdit(name_group), "edtName");
  image_ = Named(new QLineEdit(name_group), "edtImage");
  auto* browse = Named(new QPushButton(tr("Br&owse..."), name_group), "btnBrowse");
  auto* name_grid = new QGridLayout(name_group);
  name_grid->addWidget(NamedLabel("lblName", tr("&Name:"), name_, name_group), 0, 0);
  name_grid->addWidget(name_, 0, 1, 1, 2);
  name_grid->addWidget(NamedLabel("lblImage", tr("&Image:"), image_, name_group), 1, 0);
  name_grid->addWidget(image_, 1, 1);
  name_grid->addWidget(browse, 1, 2);
  name_grid->setColumnStretch(1, 1);

  auto* props = Named(new QGroupBox(tr("Image Properties"), this), "gbImageProperties");
  width_ = new DistanceEdit("edtWidth", "upWidth", props);
  height_ = new DistanceEdit("edtHeight", "upHeight", props);
  fit_ = Named(new QCheckBox(tr("&Fit to margins"), props), "cboxFit");
  stretch_ = Named(new QCheckBox(tr("&Strecth to margins"), props), "cboxStrecth");
  auto* props_grid = new QGridLayout(props);
  props_grid->addWidget(NamedLabel("lblWidth", tr("&Width:"), width_->Edit(), props), 0, 0);
  props_grid->addWidget(width_->Edit(), 0, 1);
  props_grid->addWidget(width_->Spin(), 0, 2);
  props_grid->addWidget(NamedLabel("lblHeight", tr("&Height:"), height_->Edit(), props), 1, 0);
  props_grid->addWidget(height_->Edit(), 1, 1);
  props_grid->addWidget(height_->Spin(), 1, 2);
  props_grid->addWidget(fit_, 2, 0, 1, 3);
  props_grid->addWidget(stretch_, 3, 0, 1, 3);

  auto* effect = Named(new QGroupBox(tr("Image Effect"), this), "gbImageEffect");
  auto* effect_grid = new QGridLayout(effect);
  const EffectControls effects = AddEffectControls(effect_grid, tr("&Opacity:"), tr("&degree"));
  opacity_ = effects.opacity;
  rotation_ = effects.rotation;
  background_ = Named(new QCheckBox(tr("&As background"), effect), "cboxBackground");
  effect_grid->addWidget(background_, 2, 0, 1, 4);

  position_ = new PositionGroup(this);
  margins_ = new MarginsGroup("cboxPercentage", tr("use %"), this);
  auto* unit_group = UnitGroup("cbUnit", tr("Unit"), &unit_, this);
  auto* buttons = OkCancelButtons(this, &ok_);

  preview_ = new WatermarkPreviewFrame(QSize(kImagePreviewPageWidth, kPreviewPageHeight), this);
  LayOutEditor(this, {name_group, props, effect}, {position_, margins_}, {unit_group}, preview_, buttons);
  // Zero-delay and single-shot: several changes in one event-loop pass restart the timer, so the
  // preview is drawn once after them.
  refresh_ = new QTimer(this);
  refresh_->setSingleShot(true);
  connect(refresh_, &QTimer::timeout, this, &TfrmImage::RefreshPreview);

  ApplyLanguageSection(*this, "frmImage");

  // Every change goes into the working copy.
  connect(image_, &QLineEdit::textEdited, this, &TfrmImage::Changed);
  for (DistanceEdit* d : {width_, height_}) connect(d, &DistanceEdit::changed, this, &TfrmImage::Changed);
  for (QCheckBox* b : {fit_, stretch_, background_}) connect(b, &QCheckBox::toggled, this, &TfrmImage::Changed);
  connect(rotation_, &QSpinBox::valueChanged, this, &TfrmImage::Changed);
  connect(opacity_, &QSlider::valueChanged, this, &TfrmImage::Changed);
  connect(position_, &PositionGroup::changed, this, &TfrmImage::Changed);
  connect(margins_, &MarginsGroup::changed, this, &TfrmImage::Changed);
  // A unit or percentage switch refills the controls instead of taking them, so the stored sizes
  // are shown again in the new unit and the shown numbers are not reread in it.
  connect(unit_, &QComboBox::currentIndexChanged, this, &TfrmImage::UnitChanged);
  connect(margins_->PercentageBox(), &QCheckBox::toggled, this, &TfrmImage::UnitChanged);
  // Fit and stretch exclude each other.
  connect(fit_, &QCheckBox::toggled, this, [this](bool on) {
    // Runs besides the Changed connection above; unchecking the other box emits that box's own
    // toggled, which also reaches Changed.
    if (on) stretch_->setChecked(false);
    UpdateEnabling();
  });
  connect(stretch_, &QCheckBox::toggled, this, [this](bool on) {
    if (on) fit_->setChecked(false);
    UpdateEnabling();
  });
  connect(browse, &QPushButton::clicked, this, &TfrmImage::Browse);

  name_->setText(Qs(entry_.Name));
  // Adding and editing take different titles, and editing appends the entry's name in brackets.
  setWindowTitle(adding_ ? Qs(settings::LangString(72))
                         : Qs(settings::LangString(71)) + " - (" + Qs(entry_.Name) + ")");
  // Fill ends with Changed, so the first preview is scheduled here.
  Fill();
}

TfrmImage::~TfrmImage() = default;

void TfrmImage::Fill() {
  // Off while filling: every setter below emits a change signal, and Changed would otherwise take
  // half-filled controls into the copy.
  guard_ = false;
  const auto& c = *copy_;
  image_->clear();  // only an input: a stored picture is not named
  width_->Show(c.imagewidth, c.Unitofwm, kLargestSize, 1);
  height_->Show(c.imageheight, c.Unitofwm, kLargestSize, 1);
  fit_->setChecked(c.Layout == watermark::wm_fit);
  stretch_->setChecked(c.Layout == watermark::wm_strech);
  opacity_->setValue(c.Opacity);
  rotation_->setValue(c.Rotation);
  background_->setChecked(c.IsBackground);
  position_->SetPosition(c.Position);
  margins_->Fill(c);
  {
    // Blocked so the unit combo's change reaches no slot while filling.
    const QSignalBlocker block(unit_);
    unit_->setCurrentIndex(c.Unitofwm);
  }
  // With the guard on, one Changed takes every control back into the copy and schedules a preview.
  guard_ = true;
  Changed();
}

bool TfrmImage::TakePicture() {
  const QString file = image_->text();
  // No file, or a path still being typed, is silently skipped, and TakeControls goes on with the
  // other controls.
  if (file.isEmpty() || !QFileInfo(file).isFile()) return false;
  std::string bytes;
  pdf::DecodedImage picture;
  const std::string problem = ReadPicture(file, &bytes, &picture);
  if (!problem.empty()) {
    // A refused file is warned about once; the same name stays silent until another file is
    // refused or one is accepted.
    if (file != refused_picture_) {
      refused_picture_ = file;
      EditorWarning(this, Std(tr("%1 cannot be used as a watermark picture: %2").arg(file, Qs(problem))));
    }
    return false;
  }
  refused_picture_.clear();
  // The copy keeps the picture only as Base64 text; its width and height become the decoded
  // picture's dimensions.
  copy_->ImageSteam = watermark::EncodeBase64(bytes);
  copy_->imagewidth = picture.width;
  copy_->imageheight = picture.height;
  // Fill empties the edit and runs Changed again; that nested TakeControls finds the edit empty
  // and takes the other controls, which now show the picture's size.
  UnitChanged();  // shows the picture's size and empties the edit
  return true;
}

void TfrmImage::TakeControls() {
  if (TakePicture()) return;  // the unit change took the controls already
  auto& c = *copy_;
  c.Unitofwm = static_cast<watermark::TWmUnit>(unit_->currentIndex());
  c.Percentage = margins_->PercentageBox()->isChecked();
  // Fit wins when both boxes are checked; with neither, the original layout is stored.
  c.Layout = fit_->isChecked() ? watermark::wm_fit : stretch_->isChecked() ? watermark::wm_strech : watermark::wm_origin;
  c.Opacity = opacity_->value();
  c.Rotation = rotation_->value();  // not brought into 0-359: the drawer turns by what it gets
  c.IsBackground = background_->isChecked();
  margins_->Take(c);
  // A negative Position means no button is pressed, and the stored position is kept.
  if (position_->Position() >= 0) c.Position = static_cast<watermark::TwmPosition>(position_->Position());
  c.imagewidth = width_->Points();
  c.imageheight = height_->Points();
}

void TfrmImage::Changed() {
  // Ignores the signals emitted while Fill sets the controls.
  if (!guard_) return;
  TakeControls();
  UpdateEnabling();
  refresh_->start(0);
}

void TfrmImage::UnitChanged() {
  if (!guard_) return;
  // Only these two are taken; Fill then shows the copy's sizes and margins in the new unit.
  copy_->Unitofwm = static_cast<watermark::TWmUnit>(unit_->currentIndex());
  copy_->Percentage = margins_->PercentageBox()->isChecked();
  Fill();
}

void TfrmImage::Browse() {
  const QString file = QFileDialog::getOpenFileName(
      this, QString(), QFileInfo(image_->text()).path(),
      tr("Pictures (*.bmp *.gif *.jpg *.jpeg *.png *.tif *.tiff);;All files (*)"));
  if (file.isEmpty()) return;
  // setText emits no textEdited, so Changed is called by hand.
  image_->setText(file);
  Changed();
}

void TfrmImage::RefreshPreview() {
  std::string error;
  preview_page_ = WatermarkPreview(*copy_, &error);
  // On failure preview_page_ stays null and the frame shows the error text, which PreviewProblem
  // returns.
  if (preview_page_.isNull()) return preview_->ShowProblem(Qs(error));
  preview_->ShowPage(preview_page_);
}

QString TfrmImage::PreviewProblem() const { return preview_->Problem(); }

void TfrmImage::UpdateEnabling() {
  // Width, height and the position buttons apply only when the picture keeps its own size.
  const bool sized = !fit_->isChecked() && !stretch_->isChecked();
  width_->SetEnabled(sized);
  height_->SetEnabled(sized);
  position_->SetButtonsEnabled(sized);
  // OK needs a picture in the copy.
  ok_->setEnabled(!copy_->ImageSteam.empty());
}

void TfrmImage::accept() {
  const QString name = name_->text();
  // Checked in this order: picture, name, then a name matching another entry regardless of case;
  // only adding checks duplicates, so an edited entry may keep its name.
  if (copy_->ImageSteam.empty()) return EditorWarning(this, settings::LangString(76));
  if (name.isEmpty()) return EditorWarning(this, settings::LangString(75));
  if (adding_)
    for (int i = 0; i < list_.Count(); ++i)
      if (settings::SameTextIgnoringCase(list_[i].Name, Std(name)))
        return EditorWarning(this, settings::FormatMessage(settings::LangString(74), {Std(name)}));
  // The controls are taken once more before the name and the working copy go into the entry.
  TakeControls();
  entry_.Name = Std(name);
  entry_.Settings().Assign(*copy_);
  QDialog::accept();
}

}  // namespace veltrane::ui
