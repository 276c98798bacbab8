/*
 * Lists, under the shared fontconfig mutex, the family names of installed fonts whose format is
 * TrueType, each name once and sorted without regard to case.
 */
#include "platform/font_families.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <set>
#include <strings.h>

#include "platform/font_engine.h"

namespace veltrane::platform {

std::vector<std::string> TrueTypeFamilies() {
  std::vector<std::string> names;
  std::lock_guard lock(FontconfigMutex());
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FONTFORMAT, reinterpret_cast<const FcChar8*>("TrueType"));
  // Only the family property is requested, so each listed pattern carries just the family names.
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  std::set<std::string> seen;
  if (fonts) {
    for (int i = 0; i < fonts->nfont; ++i) {
      FcChar8* family = nullptr;
      // The first family name is the font's own; later ones are localised aliases.
      if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch || !family) continue;
      std::string name(reinterpret_cast<const char*>(family));
      // The set drops repeats, since the regular and bold files of a family report the same name.
      if (seen.insert(name).second) names.push_back(name);
    }
    FcFontSetDestroy(fonts);
  }
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  // The case-insensitive order puts "arial" and "Arial" together, regardless of which one came
  // first.
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
  return names;
}

}  // namespace veltrane::platform
