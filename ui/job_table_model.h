#pragma once
// The job list as the list view shows it: five columns ("Name", "Information", "Size",
// "Modified", "Full file name"), the icon in the first. The model reads the window's JobList;
// while a run converts a copy of it, the run's reports update rows here one at a time.

#include <QAbstractTableModel>
#include <QStringList>
#include <functional>

#include "app/job_list.h"

namespace veltrane::ui {

class TJobTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit TJobTableModel(app::JobList& list, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override;
  // A header click sorts the JobList (the view does not sort by itself).
  void sort(int column, Qt::SortOrder order) override;

  // Any change of rows goes through here: the view is reset once, however many rows change.
  void Change(const std::function<void(app::JobList&)>& change);
  // One row replaced by a run's report.
  void UpdateRow(std::size_t row, const app::Job& job);
  app::JobList& List() { return list_; }

 private:
  app::JobList& list_;
  QStringList captions_;
};

}  // namespace veltrane::ui
