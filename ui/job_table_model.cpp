/*
 * Shows a JobList as a flat five-column Qt table without owning it. Each data call reads the row
 * straight from the list. Whole-list changes, sorting included, go through Change inside a model
 * reset, and UpdateRow replaces one job and signals its row. The header captions are held here and
 * can be replaced through setHeaderData.
 */
#include "ui/job_table_model.h"

#include "ui/app_icons.h"

namespace veltrane::ui {

TJobTableModel::TJobTableModel(app::JobList& list, QObject* parent)
    : QAbstractTableModel(parent),
      list_(list),
      captions_({QStringLiteral("Name"), QStringLiteral("Information"), QStringLiteral("Size"),
                 QStringLiteral("Modified"), QStringLiteral("Full file name")}) {}

int TJobTableModel::rowCount(const QModelIndex& parent) const {
  // A flat table: an index with a parent has no children.
  return parent.isValid() ? 0 : static_cast<int>(list_.size());
}

int TJobTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : captions_.size(); }

QVariant TJobTableModel::data(const QModelIndex& index, int role) const {
  // A row beyond the list yields no data instead of being read.
  if (!index.isValid() || static_cast<std::size_t>(index.row()) >= list_.size()) return {};
  const app::Job& job = list_.Row(static_cast<std::size_t>(index.row()));
  // Tooltips repeat the cell text; a column outside the switch falls through to no data.
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
    switch (index.column()) {
      case app::kColumnName: return QString::fromStdString(job.Caption);
      case app::kColumnInformation: return QString::fromStdString(job.JobStatus);
      case app::kColumnSize: return QString::fromStdString(job.JobSizeText);
      case app::kColumnModified: return QString::fromStdString(job.JobModifiedText);
      case app::kColumnFullName: return QString::fromStdString(job.JobPath);
    }
  }
  // Only the name column has an icon, and only the size column is right-aligned.
  if (role == Qt::DecorationRole && index.column() == app::kColumnName) return JobIcon(job.Icon);
  if (role == Qt::TextAlignmentRole && index.column() == app::kColumnSize)
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  return {};
}

QVariant TJobTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= captions_.size()) return {};
  if (role == Qt::DisplayRole) return captions_[section];
  if (role == Qt::TextAlignmentRole && section == app::kColumnSize)
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  return {};
}

bool TJobTableModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
  // Only horizontal captions in EditRole can be replaced, and the view is told about that one
  // section.
  if (orientation != Qt::Horizontal || role != Qt::EditRole || section < 0 || section >= captions_.size())
    return false;
  captions_[section] = value.toString();
  emit headerDataChanged(orientation, section, section);
  return true;
}

// The SortOrder argument is ignored.
void TJobTableModel::sort(int column, Qt::SortOrder) {
  // The direction follows the list's own rule: the same column again reverses it.
  Change([column](app::JobList& list) { list.SortBy(column); });
}

void TJobTableModel::Change(const std::function<void(app::JobList&)>& change) {
  // A reset, not row moves: views reload every row, so any change that adds, removes or reorders
  // jobs belongs here.
  beginResetModel();
  change(list_);
  endResetModel();
}

void TJobTableModel::UpdateRow(std::size_t row, const app::Job& job) {
  // An out-of-range row is ignored; the signal covers every column of the row.
  if (row >= list_.size()) return;
  list_.Row(row) = job;
  emit dataChanged(index(static_cast<int>(row), 0), index(static_cast<int>(row), columnCount() - 1));
}

}  // namespace veltrane::ui
