#pragma once
// The user's watermark list as the options data holds it: the list file "Default.wm" and, per
// entry, whether it is checked (applied to every output), from "WaterMarkCheckStatus.txt".
// Both live in <application data>/tarnwick3d/Quillet.

#include <filesystem>
#include <string>
#include <vector>

namespace veltrane::app {

// One entry of the list file: its element name (the kind: "TextWM", "IamgeWM", "ShapeWM",
// "PDFWM", "DynamicWM"), its name, and its check state.
struct WatermarkItem {
  std::string kind;
  std::string name;
  bool checked = false;
};

struct WatermarkFiles {
  std::filesystem::path list_file;    // .../tarnwick3d/Quillet/Default.wm
  std::filesystem::path checks_file;  // .../tarnwick3d/Quillet/WaterMarkCheckStatus.txt
};

// Creates the folders below the application-data folder and, when the list file is missing,
// copies the "Default.wm" that ships beside the program. Errors are ignored: without the files
// the list is simply empty.
WatermarkFiles PrepareWatermarkFiles(const std::filesystem::path& app_data, const std::filesystem::path& program_folder);

// The entries of the list file in order, all unchecked; entries read before a damaged part stay.
std::vector<WatermarkItem> ReadWatermarkItems(const std::filesystem::path& list_file);

// Applies the check states when the file has exactly one line per entry: "1" checks, any other
// line leaves the entry unchecked. A file of another length changes nothing.
void ApplyCheckStates(std::vector<WatermarkItem>& items, const std::filesystem::path& checks_file);

}  // namespace veltrane::app
