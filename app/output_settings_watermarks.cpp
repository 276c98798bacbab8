/*
 * Prepares, loads and saves the user's watermark list and the check state of each entry. The check
 * states are a vector kept parallel to the list: they start all unchecked and are replaced only by
 * a check file with one line per entry. Checked filters the list down to the checked entries for
 * the pipeline. Saving writes the list before the check file, so a failed list write leaves the
 * old pair intact.
 */
#include "app/output_settings_watermarks.h"

#include <fstream>
#include <system_error>

#include "platform/atomic_file.h"
#include "settings/text_compare.h"

namespace veltrane::app {
namespace fs = std::filesystem;

WatermarkFiles PrepareWatermarkFiles(const fs::path& app_data, const fs::path& program_folder) {
  const fs::path folder = app_data / "tarnwick3d" / "Quillet";
  std::error_code ec;
  // Errors go into ec and are ignored; a failure just leaves paths that do not exist.
  fs::create_directories(folder, ec);
  WatermarkFiles files{folder / "Default.wm", folder / "WaterMarkCheckStatus.txt"};
  // Copies only when the user has no list yet, so an edited list is never overwritten by the
  // shipped one.
  if (!fs::exists(files.list_file, ec) && fs::exists(program_folder / "Default.wm", ec))
    fs::copy_file(program_folder / "Default.wm", files.list_file, ec);
  return files;
}

watermark::TWatermarkList CheckedWatermarks::Checked() const {
  watermark::TWatermarkList result;
  // An index beyond the check vector counts as unchecked.
  for (int i = 0; i < list.Count(); ++i)
    if (static_cast<size_t>(i) < checked.size() && checked[static_cast<size_t>(i)]) result.Add(list.Entry(i));
  return result;
}

CheckedWatermarks LoadWatermarks(const WatermarkFiles& files) {
  CheckedWatermarks w;
  std::error_code ec;
  // A missing list file is not an error and leaves the list empty. On a failed load, the errors
  // are kept and a copy overwrites any earlier ".bad" file.
  if (fs::exists(files.list_file, ec) && !w.list.LoadFromFile(files.list_file)) {
    w.errors = w.list.LoadErrors();
    fs::copy_file(files.list_file, fs::path(files.list_file.string() + ".bad"), fs::copy_options::overwrite_existing, ec);
  }
  // Every entry starts unchecked, so a missing or mismatched check file checks nothing.
  w.checked.assign(static_cast<size_t>(w.list.Count()), false);
  ApplyCheckStates(w, files.checks_file);
  return w;
}

void ApplyCheckStates(CheckedWatermarks& w, const fs::path& checks_file) {
  std::ifstream in(checks_file);
  if (!in) return;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(settings::TrimText(line));
  // A count mismatch discards the file: a 3-entry list with a 2-line check file stays all
  // unchecked.
  if (lines.size() != static_cast<size_t>(w.list.Count())) return;
  w.checked.assign(lines.size(), false);
  for (size_t i = 0; i < lines.size(); ++i) w.checked[i] = lines[i] == "1";
}

bool SaveWatermarks(const WatermarkFiles& files, const CheckedWatermarks& w) {
  std::string checks;
  for (int i = 0; i < w.list.Count(); ++i)
    checks += static_cast<size_t>(i) < w.checked.size() && w.checked[static_cast<size_t>(i)] ? "1\r\n" : "0\r\n";
  // The check file only ever follows a list that was written: when the list cannot be written,
  // the old list and its old check states stay together.
  if (!w.list.SaveToFile(files.list_file)) return false;
  // Reached only after the list was saved, so the check file never describes a list that failed to
  // write.
  return platform::WriteFileAtomically(files.checks_file, checks);
}

}  // namespace veltrane::app
