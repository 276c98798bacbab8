/*
 * Adds the web, page and file links that the settings switch on, each over the same rectangle, and
 * reports whether the engine accepted all of them.
 */
#include "watermark/watermark_link.h"

#include <algorithm>

#include "pdf/content/engine.h"

namespace veltrane::watermark {

bool TLinkedWatermarkSettings::AddLinks(pdf::TPDFEngine& engine, int page, double left, double top, double width,
                                        double height) const {
  if (!LinkAdd) return true;
  const int options = LinkBorder ? 1 : 0;
  bool ok = true;
  if (LinkIsWeb) ok = engine.AddLinkToWeb(left, top, width, height, LinkWeb, options) == 1 && ok;
  if (LinkIsPage) {
    const long long count = engine.PageCount();
    // The method overrides LinkPage. With 10 pages, LinkPage -1 gives 10, and lp_next with count 3
    // from page 9 gives 12, which is clamped to 10.
    long long target = LinkPage < 0 ? count + 1 + LinkPage : LinkPage;
    switch (linkPageMethod) {
      case lp_next: target = static_cast<long long>(page) + linkPageCount; break;
      case lp_pre: target = static_cast<long long>(page) - linkPageCount; break;
      case lp_last: target = count; break;
      default: break;
    }
    target = std::clamp<long long>(target, 1, std::max<long long>(count, 1));
    ok = engine.AddLinkToPage(left, top, width, height, static_cast<int>(target), 0, options) == 1 && ok;
  }
  if (LinkIsFile)
    ok = engine.AddLinkToFile(left, top, width, height, LinkFile, LinkFilePage, 0, LinkOpenNew ? 1 : 0, options) == 1 &&
         ok;
  return ok;
}

}  // namespace veltrane::watermark
