/*
 * Keeps the job rows in a vector and gives them the list's fill, thin and sort operations. Rows
 * enter through MakeJob or ready-made, and once SortBy has been called every later addition
 * reapplies the stored column and direction; before that, rows keep insertion order. Removals
 * compact the vector with remove_if, so the surviving rows keep their relative order. Duplicates
 * are judged by device and inode, not by path text.
 */
#include "app/job_list.h"

#include <algorithm>
#include <functional>
#include <unordered_set>

namespace veltrane::app {

namespace {

struct FileIdHash {
  // Folds device and inode into one value so the pair can key an unordered_set.
  std::size_t operator()(const std::pair<dev_t, ino_t>& id) const {
    return std::hash<unsigned long long>()(static_cast<unsigned long long>(id.first) * 0x9E3779B97F4A7C15ull ^
                                           static_cast<unsigned long long>(id.second));
  }
};

// Byte-wise, as the captions and paths are UTF-8 and the order must not depend on the locale.
int CompareRows(const Job& a, const Job& b, int column) {
  // Returns negative, zero or positive. Any column number not listed sorts by caption.
  switch (column) {
    case kColumnInformation: return a.JobStatus.compare(b.JobStatus);
    // Compared rather than subtracted, because the difference of two uint64 values would wrap and
    // would not fit an int.
    case kColumnSize: return a.JobSizeBytes < b.JobSizeBytes ? -1 : a.JobSizeBytes > b.JobSizeBytes ? 1 : 0;
    case kColumnModified:
      return a.JobModifiedValue < b.JobModifiedValue ? -1 : a.JobModifiedValue > b.JobModifiedValue ? 1 : 0;
    case kColumnFullName: return a.JobPath.compare(b.JobPath);
    default: return a.Caption.compare(b.Caption);
  }
}

}  // namespace

bool JobList::AddJob(const std::string& path) {
  auto job = MakeJob(path);
  // A skipped path leaves the rows untouched.
  if (!job) return false;
  rows_.push_back(std::move(*job));
  return true;
}

void JobList::AddJobs(const std::vector<std::string>& paths) {
  rows_.reserve(rows_.size() + paths.size());
  for (const auto& p : paths) AddJob(p);
  // Before the first header click there is no sort to keep, so new rows stay at the end.
  if (sorted_once_) ApplySort();
}

void JobList::AddRows(std::vector<Job> rows) {
  rows_.reserve(rows_.size() + rows.size());
  for (Job& job : rows) rows_.push_back(std::move(job));
  if (sorted_once_) ApplySort();
}

void JobList::ReplaceWith(const std::vector<std::string>& paths) {
  // Goes through AddJobs, so imported rows are filtered by MakeJob and sorted if a sort is active.
  rows_.clear();
  AddJobs(paths);
}

void JobList::RemoveDuplicates() {
  std::unordered_set<std::pair<dev_t, ino_t>, FileIdHash> seen;
  seen.reserve(rows_.size());
  // remove_if visits rows in order, so the first row of a file inserts its id and every later row
  // naming that file fails the insert and is removed.
  rows_.erase(std::remove_if(rows_.begin(), rows_.end(),
                             [&](const Job& j) { return !seen.insert({j.Device, j.Inode}).second; }),
              rows_.end());
}

void JobList::RemoveRows(std::vector<std::size_t> indices) {
  // Out-of-range indices are ignored and repeats just set the same flag: {3, 1, 3} on five rows
  // removes rows 1 and 3.
  std::vector<bool> gone(rows_.size(), false);
  for (std::size_t i : indices)
    if (i < gone.size()) gone[i] = true;
  std::size_t i = 0;
  // i counts each row's original position as the predicate walks the rows, matching it to its
  // flag.
  rows_.erase(std::remove_if(rows_.begin(), rows_.end(), [&](const Job&) { return gone[i++]; }), rows_.end());
}

void JobList::RemoveWithIcon(int icon) {
  rows_.erase(std::remove_if(rows_.begin(), rows_.end(), [icon](const Job& j) { return j.Icon == icon; }),
              rows_.end());
}

void JobList::SortBy(int column) {
  // ascending_ starts false with the Name column, so a first click on Name flips it to ascending,
  // just like a first click on any other column.
  if (column == sort_column_) {
    ascending_ = !ascending_;
  } else {
    sort_column_ = column;
    ascending_ = true;
  }
  sorted_once_ = true;
  ApplySort();
}

void JobList::ApplySort() {
  const int column = sort_column_;
  const bool ascending = ascending_;
  // Stable, so rows with equal keys keep the order the user gave them.
  std::stable_sort(rows_.begin(), rows_.end(), [column, ascending](const Job& a, const Job& b) {
    const int c = CompareRows(a, b, column);
    // Descending uses c > 0 instead of negating the result, so equal keys still compare false and
    // stable_sort keeps their order.
    return ascending ? c < 0 : c > 0;
  });
}

int JobList::SortMarkerIcon(int column) const {
  if (column != sort_column_) return -1;
  return ascending_ ? kIconSortAscending : kIconSortDescending;
}

}  // namespace veltrane::app
