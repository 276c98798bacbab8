#pragma once
// The job list without its view: rows, the ways to fill and thin it, and its sort.
//
//   JobList list;
//   list.AddJobs(ScanFolder("/home/ann/inbox", "*.docx,*.doc", true));
//   list.RemoveDuplicates();
//   list.SortBy(kColumnSize);   // a header click
//
// Adding, removing duplicates and sorting cost no more than n log n.

#include <cstddef>
#include <string>
#include <vector>

#include "app/job.h"

namespace veltrane::app {

constexpr int kColumnName = 0;
constexpr int kColumnInformation = 1;
constexpr int kColumnSize = 2;
constexpr int kColumnModified = 3;
constexpr int kColumnFullName = 4;

class JobList {
 public:
  // Adds a row for an existing regular file; false when the path was ignored.
  bool AddJob(const std::string& path);
  // Adds each path, then applies the current sort once a header has been clicked.
  void AddJobs(const std::vector<std::string>& paths);
  // Adds rows made elsewhere (MakeJob on a worker thread), then sorts like AddJobs.
  void AddRows(std::vector<Job> rows);
  // Keeps the first row of every file; rows naming the same file by another path go. Paths are
  // never compared by letter case: on Linux two spellings are two files.
  void RemoveDuplicates();

  // Removes the rows at these indices (any order, repeats allowed).
  void RemoveRows(std::vector<std::size_t> indices);
  void Clear() { rows_.clear(); }
  void RemoveFailed() { RemoveWithIcon(kIconFailed); }
  void RemoveSucceeded() { RemoveWithIcon(kIconConverted); }

  // A header click: the same column reverses the direction, another one sorts ascending.
  void SortBy(int column);
  void ApplySort();
  int SortColumn() const { return sort_column_; }
  bool Ascending() const { return ascending_; }
  bool SortedOnce() const { return sorted_once_; }
  // The marker a column header shows: -1 for all but the sort column.
  int SortMarkerIcon(int column) const;

  // Replaces the rows by the files a list file names (see job_list_file.h).
  void ReplaceWith(const std::vector<std::string>& paths);

  std::size_t size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }
  const std::vector<Job>& Rows() const { return rows_; }
  Job& Row(std::size_t i) { return rows_.at(i); }
  const Job& Row(std::size_t i) const { return rows_.at(i); }

 private:
  void RemoveWithIcon(int icon);

  std::vector<Job> rows_;
  int sort_column_ = kColumnName;
  bool ascending_ = false;
  bool sorted_once_ = false;
};

}  // namespace veltrane::app
