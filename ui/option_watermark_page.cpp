/*
 * Builds the watermark options page: a switch, a toolbar of add, edit, delete and move actions,
 * and a two-column list that mirrors watermarks_.list, with its check marks kept in the parallel
 * vector watermarks_.checked. Load copies the switch from merge_ and refills the view. Every list
 * change first pulls the view's marks back with TakeCheckMarks, then changes the list and the
 * checked vector in step, rebuilds the view with FillList and calls Save, which writes both
 * through app::SaveWatermarks. UpdateEnabling ties each control to the switch, the selection and
 * whether SetEditor supplied an editor.
 */
#include "ui/option_watermark_page.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

#include "app/output_settings_watermarks.h"
#include "settings/language.h"
#include "settings/merge_setting.h"
#include "ui/option_controls.h"
#include "watermark/watermark.h"
#include "watermark/watermark_list.h"

namespace veltrane::ui {
namespace {

// The "Type" column by kind number: the language file's [WatermarkTypes], English otherwise;
// the other kinds have none.
std::vector<std::string> KindCaptions() {
  // Index 0 is the text kind and 1 the image kind, the numbers AddEntry passes; LoadStringTable
  // may replace these English captions from the language file.
  std::vector<std::string> names = {"Text", "Image"};
  settings::LoadStringTable(names, 1, settings::LanguageIni(), "WatermarkTypes");
  return names;
}

// The list view, where the Delete key deletes the selection.
class WatermarkListView : public QTreeWidget {
 public:
  // Set by the page's constructor; while it is empty, Delete falls through to the normal key
  // handling.
  std::function<void()> on_delete;
  using QTreeWidget::QTreeWidget;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    // Delete is consumed here and never reaches QTreeWidget; every other key keeps the default
    // behaviour.
    if (event->key() == Qt::Key_Delete && on_delete) return on_delete();
    QTreeWidget::keyPressEvent(event);
  }
};

}  // namespace

OptionWatermarkPage::OptionWatermarkPage(app::CheckedWatermarks& watermarks, const app::WatermarkFiles& files,
                                         settings::TMergeSetting& merge, QWidget* parent)
    : QWidget(parent), watermarks_(watermarks), files_(files), merge_(merge) {
  on_ = Named(new QCheckBox(tr("Applying Watermark"), this), "ifWatermark");
  auto* list = Named(new WatermarkListView(this), "lvWatermark");
  // The view's Delete key runs the same path as the toolbar's delete action.
  list->on_delete = [this] { DeleteSelected(); };
  list_ = list;
  list_->setColumnCount(2);
  list_->setHeaderLabels({tr("Watermark Name"), tr("Type")});
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  tools_ = Named(new QToolBar(this), "tbWatermark");
  tools_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  // Each action gets an object name, a standard style icon and its caption repeated as a tooltip,
  // which is all that shows once the buttons turn icon-only.
  auto action = [this](const char* name, const QString& text, QStyle::StandardPixmap icon) {
    QAction* a = Named(tools_->addAction(style()->standardIcon(icon), text), name);
    a->setToolTip(text);
    return a;
  };
  add_text_ = action("actAddText", tr("Add Text Watermark"), QStyle::SP_FileIcon);
  add_image_ = action("actAddImage", tr("Add Image Watermark"), QStyle::SP_DirIcon);
  edit_ = action("actEdit", tr("Edit Selected Watermark"), QStyle::SP_FileDialogDetailedView);
  delete_ = action("actDelete", tr("Delete Selected Watermark"), QStyle::SP_TrashIcon);
  down_ = action("actMoveDown", tr("Move Down Selected Watermark"), QStyle::SP_ArrowDown);
  up_ = action("actMoveUp", tr("Move Up Selected Watermark"), QStyle::SP_ArrowUp);
  // Applied after all actions exist, this style overrides the one above, so the toolbar shows
  // icons only.
  tools_->setToolButtonStyle(Qt::ToolButtonIconOnly);

  auto* column = new QVBoxLayout(this);
  column->addWidget(on_);
  column->addWidget(tools_);
  column->addWidget(list_, 1);

  connect(on_, &QCheckBox::toggled, this, &OptionWatermarkPage::UpdateEnabling);
  connect(list_, &QTreeWidget::itemSelectionChanged, this, &OptionWatermarkPage::UpdateEnabling);
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { EditSelected(); });
  // 0 and 1 are the kind numbers that KindCaptions and AddEntry use for text and image entries.
  connect(add_text_, &QAction::triggered, this, [this] { AddEntry(0); });
  connect(add_image_, &QAction::triggered, this, [this] { AddEntry(1); });
  connect(edit_, &QAction::triggered, this, &OptionWatermarkPage::EditSelected);
  connect(delete_, &QAction::triggered, this, &OptionWatermarkPage::DeleteSelected);
  // +1 moves the selected entry towards the end of the list, -1 towards the start.
  connect(down_, &QAction::triggered, this, [this] { MoveSelected(1); });
  connect(up_, &QAction::triggered, this, [this] { MoveSelected(-1); });
}

// Setting or clearing the editor changes whether add and edit can be used, so enabling is
// recomputed at once.
void OptionWatermarkPage::SetEditor(Editor editor) {
  editor_ = std::move(editor);
  UpdateEnabling();
}

// Runs on every switch toggle and selection change. With the switch off, the list and toolbar are
// disabled and the toolbar hidden. Delete and the moves need only a selection; edit also needs an
// editor and a first selected entry of text or image kind.
void OptionWatermarkPage::UpdateEnabling() {
  const bool on = on_->isChecked();
  list_->setEnabled(on);
  tools_->setEnabled(on);
  tools_->setVisible(on);
  add_text_->setEnabled(on && editor_);
  add_image_->setEnabled(on && editor_);
  const int row = SelectedRow();
  const bool selected = on && !list_->selectedItems().isEmpty();
  // Only the first selected entry's kind counts; -1 with no selection fails both kind tests.
  const int kind = row >= 0 ? watermarks_.list[row].Kind() : -1;
  edit_->setEnabled(selected && editor_ && (kind == watermark::kTextKind || kind == watermark::kImageKind));
  delete_->setEnabled(selected);
  down_->setEnabled(selected);
  up_->setEnabled(selected);
}

// Rebuilds every row from watermarks_.list, so row i always matches list entry i and checked[i].
// Marks set in the view but not yet taken over are lost, which is why every changer calls
// TakeCheckMarks first.
void OptionWatermarkPage::FillList() {
  list_->clear();
  const std::vector<std::string> kinds = KindCaptions();
  for (int i = 0; i < watermarks_.list.Count(); ++i) {
    // A kind outside the caption table, e.g. kind 2 with two captions, gets an empty Type cell
    // rather than an out-of-range index.
    const auto kind = static_cast<size_t>(watermarks_.list[i].Kind());
    auto* item = new QTreeWidgetItem(list_, {Qs(watermarks_.list[i].Name), kind < kinds.size() ? Qs(kinds[kind]) : QString()});
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // A checked vector shorter than the list leaves the extra rows unchecked.
    const bool checked = static_cast<size_t>(i) < watermarks_.checked.size() && watermarks_.checked[static_cast<size_t>(i)];
    item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
  }
}

void OptionWatermarkPage::Load() {
  on_->setChecked(merge_.ifWatermark);
  FillList();
  // Needed after the refill: the toggled signal from setChecked fires before the rows exist, and
  // not at all when the value is unchanged.
  UpdateEnabling();
}

bool OptionWatermarkPage::Switch() const { return on_->isChecked(); }

// Reads the view rather than watermarks_.checked, so marks that have not been taken over yet
// count.
bool OptionWatermarkPage::AnyChecked() const {
  for (int i = 0; i < list_->topLevelItemCount(); ++i)
    if (list_->topLevelItem(i)->checkState(0) == Qt::Checked) return true;
  return false;
}

void OptionWatermarkPage::TakeCheckMarks() {
  // The vector is first reset to the list's length, all false, so it matches the list whatever its
  // size was before.
  watermarks_.checked.assign(static_cast<size_t>(watermarks_.list.Count()), false);
  for (int i = 0; i < list_->topLevelItemCount() && i < watermarks_.list.Count(); ++i)
    watermarks_.checked[static_cast<size_t>(i)] = list_->topLevelItem(i)->checkState(0) == Qt::Checked;
}

void OptionWatermarkPage::Save() {
  TakeCheckMarks();
  // On failure the in-memory list and marks stay changed; only a warning naming the list file is
  // shown.
  if (!app::SaveWatermarks(files_, watermarks_))
    QMessageBox::warning(this, Qs(settings::LangString(130)),
                         tr("The watermark list could not be saved to %1.").arg(Qs(files_.list_file.string())));
}

void OptionWatermarkPage::Store() {
  // Only Store writes the switch into merge_; list edits are saved as they happen.
  merge_.ifWatermark = on_->isChecked();
  Save();
}

int OptionWatermarkPage::SelectedRow() const {
  const auto selected = list_->selectedItems();
  // With several rows selected, this is the row of the first item in selectedItems, and edit and
  // move act on that one.
  return selected.isEmpty() ? -1 : list_->indexOfTopLevelItem(selected.front());
}

// The new entry gets a default name by kind from the language strings and is added only when the
// editor confirms, so a cancelled editor leaves list and files unchanged.
void OptionWatermarkPage::AddEntry(int kind) {
  if (!editor_) return;
  auto entry = std::make_shared<watermark::TWaterMark>(settings::LangString(kind == 0 ? 60 : 73), kind);
  if (!editor_(*entry, true, this)) return;
  // Taken before Add, the checked vector has the old length, and the push_back gives the new entry
  // its unchecked mark at the matching index.
  TakeCheckMarks();
  watermarks_.list.Add(entry);
  watermarks_.checked.push_back(false);
  FillList();
  // The new entry is last, so the last row becomes current.
  list_->setCurrentItem(list_->topLevelItem(list_->topLevelItemCount() - 1));
  Save();
}

void OptionWatermarkPage::EditSelected() {
  const int row = SelectedRow();
  if (row < 0 || !editor_) return;
  const int kind = watermarks_.list[row].Kind();
  if (kind != watermark::kTextKind && kind != watermark::kImageKind) return;
  if (!editor_(watermarks_.list[row], false, this)) return;
  // Only names can change from an edit, so just the name column is refreshed; check marks and
  // selection in the view stay as they are.
  for (int i = 0; i < list_->topLevelItemCount(); ++i) list_->topLevelItem(i)->setText(0, Qs(watermarks_.list[i].Name));
  Save();
}

// The selected entries are collected by address before anything is removed, because removing by
// row would shift later rows. For each one, its current index is found again to erase the matching
// check mark, then the entry itself is removed, keeping both in step.
void OptionWatermarkPage::DeleteSelected() {
  if (list_->selectedItems().isEmpty()) return;
  TakeCheckMarks();
  std::vector<const watermark::TWaterMark*> doomed;
  for (QTreeWidgetItem* item : list_->selectedItems())
    doomed.push_back(&watermarks_.list[list_->indexOfTopLevelItem(item)]);
  for (const auto* entry : doomed) {
    for (int i = 0; i < watermarks_.list.Count(); ++i)
      if (&watermarks_.list[i] == entry) {
        watermarks_.checked.erase(watermarks_.checked.begin() + i);
        break;
      }
    watermarks_.list.Remove(entry);
  }
  FillList();
  Save();
  // The rebuild drops the selection, so edit, delete and move become disabled.
  UpdateEnabling();
}

// Swaps the first selected entry with its neighbour by rebuilding the list in swapped order,
// keeping its Version, then swaps the two check marks. E.g. with three entries, row 1 and step -1
// give target 0, and the new order takes entries 1, 0, 2; row 2 and step 1 give target 3, out of
// range, so nothing happens.
void OptionWatermarkPage::MoveSelected(int step) {
  const int row = SelectedRow();
  const int target = row + step;
  if (row < 0 || target < 0 || target >= watermarks_.list.Count()) return;
  TakeCheckMarks();
  watermark::TWatermarkList moved;
  moved.Version = watermarks_.list.Version;
  for (int i = 0; i < watermarks_.list.Count(); ++i)
    moved.Add(watermarks_.list.Entry(i == row ? target : i == target ? row : i));
  watermarks_.list = std::move(moved);
  std::vector<bool>::swap(watermarks_.checked[static_cast<size_t>(row)], watermarks_.checked[static_cast<size_t>(target)]);
  FillList();
  // Keeps the moved entry selected, so repeated clicks keep moving it.
  list_->setCurrentItem(list_->topLevelItem(target));
  Save();
}

}  // namespace veltrane::ui
