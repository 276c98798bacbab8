#pragma once
// The user's watermark list as the options data holds it: the list file "Default.wm" and, per
// entry, whether it is checked (applied to every output), from "WaterMarkCheckStatus.txt".
// Both live in <application data>/tarnwick3d/Quillet.

#include <filesystem>
#include <string>
#include <vector>

#include "watermark/watermark_list.h"

namespace veltrane::app {

struct WatermarkFiles {
  std::filesystem::path list_file;    // .../tarnwick3d/Quillet/Default.wm
  std::filesystem::path checks_file;  // .../tarnwick3d/Quillet/WaterMarkCheckStatus.txt
};

// Creates the folders below the application-data folder and, when the list file is missing,
// copies the "Default.wm" that ships beside the program. Errors are ignored: without the files
// the list is simply empty.
WatermarkFiles PrepareWatermarkFiles(const std::filesystem::path& app_data, const std::filesystem::path& program_folder);

// The list with one check state per entry.
struct CheckedWatermarks {
  watermark::TWatermarkList list;
  std::vector<bool> checked;  // same length as the list
  // What could not be read; when not empty the file was also kept as "<list file>.bad", so that
  // writing the list back loses nothing of it.
  std::vector<std::string> errors;

  // The checked entries, in list order.
  watermark::TWatermarkList Checked() const;
};

// Reads the list (every readable entry, unchecked) and then the check states, which apply only
// when the check file has exactly one line per entry: "1" checks, any other line leaves the
// entry unchecked.
CheckedWatermarks LoadWatermarks(const WatermarkFiles& files);
void ApplyCheckStates(CheckedWatermarks& watermarks, const std::filesystem::path& checks_file);

// Writes the list file and the check states together, each through a synced temporary file
// renamed into place; false when either could not be written.
bool SaveWatermarks(const WatermarkFiles& files, const CheckedWatermarks& watermarks);

}  // namespace veltrane::app
