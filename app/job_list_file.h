#pragma once
// The job list's two text files: the list of paths ("I&mport List" / "&Export List") and the run
// log ("Save Log As...").
//
//   ImportJobList("jobs.txt", list);     // the rows become the existing files the lines name
//   WriteRunLog("run.csv", list.Rows());
//
// Every file is written under a temporary name and renamed into place. Failures throw
// std::runtime_error with the path and the reason.

#include <filesystem>
#include <string>
#include <vector>

#include "app/job.h"

namespace veltrane::app {

class JobList;

// The lines of a list file; one CR before each line end is dropped (a list written on Windows).
std::vector<std::string> ReadJobListFile(const std::filesystem::path& file);
// Reads the whole file first, so a file that cannot be read leaves the list as it was; then the
// rows are replaced by the files its lines name (missing ones are skipped).
void ImportJobList(const std::filesystem::path& file, JobList& list);
// Every JobPath, one per line (CR LF), in list order.
void ExportJobList(const std::filesystem::path& file, const JobList& list);

// The header "Time,Status,Input File,Output File", then one line per job that has been run, CR
// LF after each. A file ending in ".csv" (any case) has every field quoted; any other name gets
// the plain text form, where only a field holding a comma, a quote or a line break is quoted.
// Quotes inside fields are doubled, so a CSV reader gets the same cells back.
std::string RunLogText(const std::vector<Job>& rows, bool quote_every_field);
void WriteRunLog(const std::filesystem::path& file, const std::vector<Job>& rows);

}  // namespace veltrane::app
