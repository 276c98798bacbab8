/*
 * Removes entries by identity and applies the list to a document. It uses the document's custom
 * information, keyed by entry name, to skip watermarks already drawn.
 */
#include "watermark/watermark_list.h"

#include <algorithm>

#include "pdf/content/engine.h"

namespace veltrane::watermark {

bool TWatermarkList::Remove(const TWaterMark* entry) {
  const auto it = std::find_if(entries_.begin(), entries_.end(), [entry](const auto& e) { return e.get() == entry; });
  if (it == entries_.end()) return false;
  entries_.erase(it);
  return true;
}

bool TWatermarkList::ApplyTo(pdf::TPDFEngine& engine, const ApplyContext& context,
                             std::vector<std::string>* failed) const {
  engine.CheckObjects();
  bool all = true;
  for (const auto& entry : entries_) {
    // An empty MarkGuid never counts as recorded, so such an entry is drawn every time.
    if (engine.GetCustomInformation(entry->Name) == entry->MarkGuid() && !entry->MarkGuid().empty()) continue;
    if (!entry->Draw(engine, context)) {
      all = false;
      // A failed entry is not recorded, so the next ApplyTo tries it again.
      if (failed) failed->push_back(entry->Name);
      continue;
    }
    // The engine refuses the reserved keys (Title, ModDate, Trapped, ...): such a watermark is
    // drawn but not remembered.
    engine.SetCustomInformation(entry->Name, entry->MarkGuid());
  }
  return all;
}

}  // namespace veltrane::watermark
