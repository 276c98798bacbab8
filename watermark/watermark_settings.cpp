#include "watermark/watermark_settings.h"

#include "platform/guid.h"

namespace veltrane::watermark {

TWatermarkSettings::TWatermarkSettings() : MarkGuid(platform::CreateGuidText()) { AutoLoad = false; }

std::vector<const settings::PropertyInfo*> TWatermarkSettings::StoredProperties() const {
  // The table starts with the settings object's own entries (Name, Tag and its plumbing).
  const size_t inherited = BaseProperties().size();
  std::vector<const settings::PropertyInfo*> stored;
  const auto& table = Properties();
  for (size_t i = inherited; i < table.size(); ++i) stored.push_back(&table[i]);
  return stored;
}

}  // namespace veltrane::watermark
