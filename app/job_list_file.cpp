/*
 * Reads and writes the job list's text files. An import reads every line before the list is
 * touched, then hands the lines to JobList::ReplaceWith. An export and the run log are built in
 * memory and passed to WriteOrThrow, which writes atomically and turns a failure into a
 * runtime_error. Field applies CSV quoting to each run-log cell.
 */
#include "app/job_list_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "app/job_list.h"
#include "platform/atomic_file.h"

namespace veltrane::app {
namespace fs = std::filesystem;

namespace {

void WriteOrThrow(const fs::path& file, const std::string& content) {
  // The message carries strerror(errno) as it stands right after the failed write.
  if (!platform::WriteFileAtomically(file, content))
    throw std::runtime_error("cannot write " + file.string() + ": " + std::strerror(errno));
}

std::string Field(const std::string& text, bool quote_always) {
  // Doubling quotes turns He said "hi" into "He said ""hi""", so a CSV reader gets the original
  // text back.
  const bool needs = quote_always || text.find_first_of(",\"\r\n") != std::string::npos;
  if (!needs) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

bool EndsInCsv(const fs::path& file) {
  std::string ext = file.extension().string();
  // Lower-cased so ".CSV" and ".Csv" also select fully quoted output.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".csv";
}

}  // namespace

std::vector<std::string> ReadJobListFile(const fs::path& file) {
  // Binary mode passes CR bytes through unchanged, so only the explicit pop below removes exactly
  // one.
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string() + ": " + std::strerror(errno));
  std::vector<std::string> lines;
  std::string line;
  // A last line without a line end is still read. Empty lines are kept and later rejected by
  // MakeJob as blank.
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  // bad() separates a real read error from the normal end of file that also ends the loop.
  if (in.bad()) throw std::runtime_error("cannot read " + file.string());
  return lines;
}

void ImportJobList(const fs::path& file, JobList& list) { list.ReplaceWith(ReadJobListFile(file)); }

void ExportJobList(const fs::path& file, const JobList& list) {
  std::string text;
  // CR LF, so that a name ending in CR itself survives the import's stripping of one CR.
  for (const auto& job : list.Rows()) text += job.JobPath + "\r\n";
  WriteOrThrow(file, text);
}

std::string RunLogText(const std::vector<Job>& rows, bool quote_every_field) {
  std::string text = "Time,Status,Input File,Output File\r\n";
  for (const auto& job : rows) {
    // Rows not yet run are skipped, so a list with no runs writes only the header.
    if (!job.HasRun()) continue;
    text += Field(job.JobFinishTime, quote_every_field) + ',' + Field(job.JobStatus, quote_every_field) + ',' +
            Field(job.JobPath, quote_every_field) + ',' + Field(job.JobOutputPath, quote_every_field) + "\r\n";
  }
  return text;
}

void WriteRunLog(const fs::path& file, const std::vector<Job>& rows) {
  WriteOrThrow(file, RunLogText(rows, EndsInCsv(file)));
}

}  // namespace veltrane::app
