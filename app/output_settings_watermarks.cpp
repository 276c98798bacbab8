#include "app/output_settings_watermarks.h"

#include <pugixml.hpp>

#include <fstream>
#include <system_error>

#include "settings/text_compare.h"

namespace veltrane::app {
namespace fs = std::filesystem;

namespace {

bool IsEntryElement(const char* name) {
  for (const char* kind : {"TextWM", "IamgeWM", "ShapeWM", "PDFWM", "DynamicWM"})
    if (std::string_view(name) == kind) return true;
  return false;
}

}  // namespace

WatermarkFiles PrepareWatermarkFiles(const fs::path& app_data, const fs::path& program_folder) {
  const fs::path folder = app_data / "tarnwick3d" / "Quillet";
  std::error_code ec;
  fs::create_directories(folder, ec);
  WatermarkFiles files{folder / "Default.wm", folder / "WaterMarkCheckStatus.txt"};
  if (!fs::exists(files.list_file, ec) && fs::exists(program_folder / "Default.wm", ec))
    fs::copy_file(program_folder / "Default.wm", files.list_file, ec);
  return files;
}

std::vector<WatermarkItem> ReadWatermarkItems(const fs::path& list_file) {
  std::vector<WatermarkItem> items;
  pugi::xml_document doc;
  // A damaged file still yields what was parsed before the damage.
  doc.load_file(list_file.c_str());
  for (const auto& entry : doc.child("WaterMarks").children()) {
    if (entry.type() != pugi::node_element || !IsEntryElement(entry.name())) continue;
    items.push_back({entry.name(), entry.attribute("Name").value(), false});
  }
  return items;
}

void ApplyCheckStates(std::vector<WatermarkItem>& items, const fs::path& checks_file) {
  std::ifstream in(checks_file);
  if (!in) return;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(settings::TrimText(line));
  if (lines.size() != items.size()) return;
  for (size_t i = 0; i < items.size(); ++i) items[i].checked = lines[i] == "1";
}

}  // namespace veltrane::app
