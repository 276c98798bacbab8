// veltrane-pdf outline FILE: the bookmark tree, one item per line as
// "level<TAB>title<TAB>page" (level 1 is the top, page 1-based, 0 when the target is unknown).
#include <iostream>
#include <string>
#include <unordered_set>
#include <vector>

#include "pdf/content/engine.h"
#include "command_registry.h"
#include "document_checks.h"

namespace {

constexpr int kMaxDepth = 64;  // deeper nesting in a damaged file is not followed

int RunOutline(const std::vector<std::string>& args) {
  if (args.size() != 1 || args[0] == "--help") {
    std::cerr << "usage: veltrane-pdf outline FILE\n"
                 "Prints the bookmarks: level, title and target page, tab-separated.\n";
    return args.size() == 1 ? 0 : 2;
  }
  veltrane::pdf::TPDFEngine engine;
  if (!engine.LoadFromFile(args[0])) {
    veltrane::tool::ReportUnreadable("outline", args[0], engine.LastErrorText());
    return 1;
  }
  // Depth-first with an explicit stack; each item is visited once, so looping links end.
  std::unordered_set<int> seen;
  std::vector<std::pair<int, int>> stack;  // (item, level)
  if (int first = engine.GetFirstOutline()) stack.emplace_back(first, 1);
  while (!stack.empty()) {
    auto [id, level] = stack.back();
    stack.pop_back();
    if (!seen.insert(id).second) continue;
    std::cout << level << '\t' << engine.GetOutlineTitleUtf8(id) << '\t'
              << engine.GetOutlineDestinationPage(id) << '\n';
    if (int next = engine.GetNextOutline(id); next && !seen.count(next)) stack.emplace_back(next, level);
    if (int child = engine.GetFirstChildOutline(id); child && level < kMaxDepth && !seen.count(child))
      stack.emplace_back(child, level + 1);
  }
  return 0;
}

VELTRANE_PDF_COMMAND(outline, "outline FILE", "bookmark tree: level, title and target page per line", RunOutline);

}  // namespace
