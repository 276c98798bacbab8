// Fails when a file includes a folder above its own layer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

// What each layer may include from the project, besides itself.
const std::map<std::string, std::set<std::string>> kAllowed = {
    {"platform", {}},
    {"settings", {"platform"}},
    {"pdf/core", {}},
    {"pdf/content", {"pdf/core", "platform"}},
    {"watermark", {"pdf/core", "pdf/content", "settings", "platform"}},
    {"postprocess", {"pdf/core", "pdf/content", "settings", "watermark", "platform"}},
    {"convert", {"settings", "platform", "pdf/core"}},
    {"hotdir", {"convert", "postprocess", "settings", "platform", "pdf/core", "pdf/content", "watermark"}},
    {"app", {"hotdir", "convert", "postprocess", "watermark", "settings", "platform", "pdf/core", "pdf/content"}},
};

// Maps an include path, relative to the source root, to its layer: the two pdf layers by prefix,
// anything else by its first folder. So "convert/x.h" gives "convert", and a bare "x.h" gives an
// empty layer.
std::string LayerOf(const std::string& relative) {
  // rfind at position 0 is a starts-with test. The pdf layers must be matched before the
  // first-folder rule, which would give just "pdf".
  if (relative.rfind("pdf/core/", 0) == 0) return "pdf/core";
  if (relative.rfind("pdf/content/", 0) == 0) return "pdf/content";
  auto slash = relative.find('/');
  return slash == std::string::npos ? "" : relative.substr(0, slash);
}

}  // namespace

TEST(Layering, IncludesPointDownwardOnly) {
  const fs::path root = VELTRANE_SOURCE_DIR;
  // Only quoted includes match, so angle-bracket includes are never checked.
  const std::regex include_line(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::vector<std::string> violations;
  for (const auto& [layer, allowed] : kAllowed) {
    if (!fs::exists(root / layer)) continue;
    // The walk is not recursive, so files in subfolders of a layer are not read.
    for (const auto& entry : fs::directory_iterator(root / layer)) {
      const auto ext = entry.path().extension();
      if (ext != ".cpp" && ext != ".h") continue;
      // The program entry is the one file of app/ that knows the windows.
      if (layer == "app" && entry.path().filename() == "main.cpp") continue;
      std::ifstream in(entry.path());
      std::string line;
      while (std::getline(in, line)) {
        std::smatch m;
        if (!std::regex_search(line, m, include_line)) continue;
        const std::string target = LayerOf(m[1].str());
        if (target.empty() || target == layer || allowed.count(target)) continue;
        // Quoted paths that don't exist under the root, such as ones relative to the including
        // file, are not reported.
        if (!fs::exists(root / m[1].str())) continue;  // not a project header
        violations.push_back(fs::relative(entry.path(), root).string() + " includes " + m[1].str());
      }
    }
  }
  // Each violation is its own failure, so one run lists all of them.
  for (const auto& v : violations) ADD_FAILURE() << v;
}
