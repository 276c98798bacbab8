/*
 * Shows a TPDFSecurity for editing. Load copies its switches, passwords, print level, change
 * rights and copy flag into the controls, and Store copies them back and saves its registry group.
 * Change rights go through kChangeEntries, which ties each list index to an entry that the
 * postprocess helpers turn into rights and back. UpdateEnabling runs after Load and on each toggle
 * of the three boxes, and greys out each part according to the boxes that govern it.
 */
#include "ui/option_security_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "postprocess/security.h"
#include "ui/option_controls.h"

namespace veltrane::ui {
namespace {

// The "Changes Allowed" entries in list order.
constexpr postprocess::ChangesListEntry kChangeEntries[] = {
    postprocess::ChangesListEntry::None, postprocess::ChangesListEntry::Assembly,
    postprocess::ChangesListEntry::FormFilling, postprocess::ChangesListEntry::Commenting,
    postprocess::ChangesListEntry::Any};

// Password echo mode only hides the typed characters on screen. The text read back from the box is
// what was typed.
QLineEdit* PasswordEdit(const char* name, QWidget* parent) {
  auto* edit = Named(new QLineEdit(parent), name);
  edit->setEchoMode(QLineEdit::Password);
  return edit;
}

}  // namespace

OptionSecurityPage::OptionSecurityPage(postprocess::TPDFSecurity& security, QWidget* parent)
    : QWidget(parent), security_(security) {
  on_ = Named(new QCheckBox(tr("Adding &Security"), this), "cbSecurity");
  open_on_ = Named(new QCheckBox(tr("&Require a password to open the document"), this), "cbOpenPassword");
  open_password_ = PasswordEdit("edtOpenPassword", this);
  open_label_ = NamedLabel("lblOpenPassword", tr("&Document open password:"), open_password_, this);
  permissions_group_ = Named(new QGroupBox(tr("Permissions "), this), "gbPermissions");
  permissions_on_ = Named(new QCheckBox(tr("&Use a password to restrict permissions"), this), "cbPermission");
  permissions_password_ = PasswordEdit("edtPermissionPassword", this);
  permissions_label_ = NamedLabel("lblPermissionPassword", tr("&Permissiongs Password: "), permissions_password_, this);
  print_ = NamedList("cmbPrintAllow", {tr("None"), tr("Low Resolution"), tr("High Resolution")}, this);
  print_label_ = NamedLabel("lblPrintAllow", tr("Print A&llowed:"), print_, this);
  changes_ = NamedList("cmbChangesAllow",
                       {tr("None"), tr("Inserting, Deleting and rotating pages"),
                        tr("Filling in form fields and signing existing signature fields"),
                        tr("Commenting, filling in form fields and signing existing signature fields"), tr("Any")},
                       this);
  changes_label_ = NamedLabel("lblChangesAllow", tr("Chan&ges Allowed:"), changes_, this);
  copy_ = Named(new QCheckBox(tr("&Enable copying of content"), this), "cbCopyContent");

  auto* grid = new QGridLayout(permissions_group_);
  // The permissions box and the copy box span both columns. Column 1 stretches, so the password
  // box and the lists widen.
  grid->addWidget(permissions_on_, 0, 0, 1, 2);
  grid->addWidget(permissions_label_, 1, 0);
  grid->addWidget(permissions_password_, 1, 1);
  grid->addWidget(print_label_, 2, 0);
  grid->addWidget(print_, 2, 1);
  grid->addWidget(changes_label_, 3, 0);
  grid->addWidget(changes_, 3, 1);
  grid->addWidget(copy_, 4, 0, 1, 2);
  grid->setColumnStretch(1, 1);

  auto* open_row = new QHBoxLayout;
  // The indent shows the open password as belonging to the box above it.
  open_row->addSpacing(20);
  open_row->addWidget(open_label_);
  open_row->addWidget(open_password_, 1);
  auto* column = new QVBoxLayout(this);
  column->addWidget(on_);
  column->addWidget(open_on_);
  column->addLayout(open_row);
  column->addWidget(permissions_group_);
  column->addStretch();

  // All three boxes feed one handler that recomputes every control, so the order of the toggles
  // does not matter.
  for (QCheckBox* box : {on_, open_on_, permissions_on_})
    connect(box, &QCheckBox::toggled, this, &OptionSecurityPage::UpdateEnabling);
}

void OptionSecurityPage::UpdateEnabling() {
  const bool on = on_->isChecked();
  open_on_->setEnabled(on);
  permissions_on_->setEnabled(on);
  // Each password needs both the master box and its own box. For example, with Adding Security
  // off, a checked open-password box still leaves its password disabled.
  const bool open = on && open_on_->isChecked();
  open_label_->setEnabled(open);
  open_password_->setEnabled(open);
  const bool permissions = on && permissions_on_->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{permissions_label_, permissions_password_, print_label_, print_,
                                                    changes_label_, changes_, copy_})
    w->setEnabled(permissions);
}

void OptionSecurityPage::Load() {
  on_->setChecked(security_.SecurityOn);
  open_on_->setChecked(security_.OpenPasswordOn);
  open_password_->setText(Qs(security_.OpenPassword));
  permissions_on_->setChecked(security_.PermissionsOn);
  permissions_password_->setText(Qs(security_.PermissionsPassword));
  // A print level outside 0..2 shows None.
  print_->setCurrentIndex(security_.PrintAllow >= 0 && security_.PrintAllow <= 2 ? security_.PrintAllow : 0);
  // If the entry matches none of the five, the list keeps its previous index.
  const auto entry = postprocess::EntryForChangeRights(security_.ChangeRights);
  for (int i = 0; i < 5; ++i)
    if (kChangeEntries[i] == entry) changes_->setCurrentIndex(i);
  copy_->setChecked(security_.CopyContent());
  UpdateEnabling();
}

void OptionSecurityPage::Store() {
  security_.SecurityOn = on_->isChecked();
  security_.OpenPasswordOn = open_on_->isChecked();
  security_.OpenPassword = Std(open_password_->text());
  security_.PermissionsOn = permissions_on_->isChecked();
  security_.PermissionsPassword = Std(permissions_password_->text());
  // The index goes back as it is: 0 None, 1 Low Resolution, 2 High Resolution.
  security_.PrintAllow = print_->currentIndex();
  security_.ChangeRights = postprocess::ChangeRightsForEntry(kChangeEntries[changes_->currentIndex()]);
  security_.SetCopyContent(copy_->isChecked());
  // Every field is stored, including those of disabled controls, so switching security off keeps
  // the passwords and permissions for a later switch back on.
  security_.SaveToRegistry();
}

}  // namespace veltrane::ui
