/*
 * Finds an installed font through fontconfig and serves its metrics, advances, kerning and
 * outlines through FreeType, all scaled to 1000 units per em. Open runs FindFile under the
 * process-wide fontconfig mutex, then creates a private FreeType library and face owned by Impl,
 * selects a character map and fills FontMetrics once. Every later query reads that face through
 * Impl's GlyphIndex and Scaled. FT_Outline_Decompose builds outlines by calling the four callbacks
 * below, which append contours and segments through a DecomposeState.
 */
#include "platform/font_engine.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_FONT_FORMATS_H
#include FT_ADVANCES_H

#include <cmath>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>

namespace veltrane::platform {

namespace {

// Script a character set code asks for, as a fontconfig language.
const char* LanguageOf(int charset) {
  // Codes without a case, including 0, 1 and 2, add no language, so the choice rests on family and
  // style alone.
  switch (charset) {
    case 128: return "ja";
    case 129: case 130: return "ko";
    case 134: return "zh-cn";
    case 136: return "zh-tw";
    case 161: return "el";
    case 162: return "tr";
    case 163: return "vi";
    case 177: return "he";
    case 178: return "ar";
    case 186: return "lt";
    case 204: return "ru";
    case 222: return "th";
    case 238: return "pl";
    default: return nullptr;
  }
}

struct FoundFile {
  std::string path, family;
  int index = 0;
};

std::optional<FoundFile> FindFile(const FontRequest& request) {
  // The lock covers every fontconfig call here, down to destroying the pattern and the font set.
  std::lock_guard lock(FontconfigMutex());
  FcPattern* pattern = FcPatternCreate();
  if (!request.family.empty())
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(request.family.c_str()));
  const bool bold = request.style == FontStyle::Bold || request.style == FontStyle::BoldItalic;
  const bool italic = request.style == FontStyle::Italic || request.style == FontStyle::BoldItalic;
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  if (const char* lang = LanguageOf(request.charset))
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
  // Configuration and default substitution fill in the remaining pattern fields before matching.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);

  std::optional<FoundFile> found;
  FcResult result;
  // With trim false, FcFontSort returns fonts ordered by closeness. The loop stops at the first
  // usable one, so a family that is not installed still yields the nearest font.
  FcFontSet* set = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
  for (int i = 0; set && i < set->nfont && !found; ++i) {
    FcPattern* candidate = set->fonts[i];
    FcChar8* file = nullptr;
    FcBool scalable = FcFalse;
    if (FcPatternGetString(candidate, FC_FILE, 0, &file) != FcResultMatch) continue;
    // A candidate that lacks the scalable property is kept; only one marked not scalable is
    // skipped.
    if (FcPatternGetBool(candidate, FC_SCALABLE, 0, &scalable) == FcResultMatch && !scalable) continue;
    if (request.truetype_only) {
      FcChar8* format = nullptr;
      // With truetype_only, a candidate whose format is missing or anything other than "TrueType"
      // is skipped.
      if (FcPatternGetString(candidate, FC_FONTFORMAT, 0, &format) != FcResultMatch ||
          std::strcmp(reinterpret_cast<const char*>(format), "TrueType") != 0)
        continue;
    }
    FoundFile f;
    f.path = reinterpret_cast<const char*>(file);
    // The face index stays 0 when the candidate has none, which selects the first face of the
    // file.
    FcPatternGetInteger(candidate, FC_INDEX, 0, &f.index);
    FcChar8* family = nullptr;
    if (FcPatternGetString(candidate, FC_FAMILY, 0, &family) == FcResultMatch)
      f.family = reinterpret_cast<const char*>(family);
    found = f;
  }
  if (set) FcFontSetDestroy(set);
  FcPatternDestroy(pattern);
  return found;
}

}  // namespace

std::mutex& FontconfigMutex() {
  static std::mutex m;
  return m;
}

struct SystemFont::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  double scale = 1;  // font units to thousandths of an em

  ~Impl() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
  // Example: at 2048 units per em the scale is 1000/2048, so an advance of 1229 becomes
  // lround(600.1) = 600.
  int Scaled(FT_Pos v) const { return static_cast<int>(std::lround(v * scale)); }
  // Returns 0 for a character that the selected cmap lacks; every caller treats 0 as no glyph.
  FT_UInt GlyphIndex(char32_t ch) const { return FT_Get_Char_Index(face, ch); }
};

SystemFont::SystemFont(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SystemFont::~SystemFont() = default;

std::unique_ptr<SystemFont> SystemFont::Open(const FontRequest& request) {
  auto file = FindFile(request);
  // Each early nullptr return destroys impl, whose destructor frees any face or library already
  // created.
  if (!file) return nullptr;
  auto impl = std::make_unique<Impl>();
  if (FT_Init_FreeType(&impl->library) != 0) return nullptr;
  if (FT_New_Face(impl->library, file->path.c_str(), file->index, &impl->face) != 0) return nullptr;
  FT_Face face = impl->face;
  // A zero units_per_EM would divide by zero in the scale.
  if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) return nullptr;
  impl->scale = 1000.0 / face->units_per_EM;
  // Symbol fonts map their glyphs through the Microsoft symbol cmap only.
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL);

  std::unique_ptr<SystemFont> font(new SystemFont(std::move(impl)));
  font->path_ = file->path;
  // Prefers fontconfig's family name, then FreeType's, and otherwise empty.
  font->family_ = !file->family.empty() ? file->family : (face->family_name ? face->family_name : "");
  FontMetrics& m = font->metrics_;
  const Impl& I = *font->impl_;
  m.bbox_left = I.Scaled(face->bbox.xMin);
  m.bbox_bottom = I.Scaled(face->bbox.yMin);
  m.bbox_right = I.Scaled(face->bbox.xMax);
  m.bbox_top = I.Scaled(face->bbox.yMax);
  m.ascent = I.Scaled(face->ascender);
  m.descent = I.Scaled(face->descender);
  m.fixed_pitch = FT_IS_FIXED_WIDTH(face);
  m.max_width = I.Scaled(face->max_advance_width);
  // True when the active charmap is the Microsoft symbol one, which the selection above makes only
  // after the Unicode selection failed.
  m.symbol_charset = face->charmap && face->charmap->encoding == FT_ENCODING_MS_SYMBOL;
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
    // Typographic values replace FreeType's ascender and descender only when sTypoAscender is
    // non-zero.
    if (os2->sTypoAscender != 0) {
      m.ascent = I.Scaled(os2->sTypoAscender);
      m.descent = I.Scaled(os2->sTypoDescender);
    }
    m.avg_width = I.Scaled(os2->xAvgCharWidth);
    m.fs_type = os2->fsType;
    // Only the "restricted license" level forbids embedding; the others allow it for viewing.
    m.embedding_forbidden = (os2->fsType & 0x000F) == 0x0002;
    if (os2->version >= 2) m.cap_height = I.Scaled(os2->sCapHeight);
    // The range is clamped to at most 255. For example, 32 and 65533 give 32..255, and a first
    // index above 255 gives 255..255 through the check below.
    m.first_char = std::min<int>(os2->usFirstCharIndex, 255);
    m.last_char = os2->usLastCharIndex > 255 ? 255 : os2->usLastCharIndex;
    if (m.last_char < m.first_char) m.last_char = m.first_char;
  }
  // Falls back to the ascent when no version 2 table supplied a cap height, or when it was 0.
  if (m.cap_height == 0) m.cap_height = m.ascent;
  if (auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST)))
    m.italic_angle = post->italicAngle / 65536.0;
  // Estimated from the advance of 'x', which is 0 when the font has no 'x'.
  if (m.avg_width == 0) m.avg_width = font->AdvanceWidth(U'x');
  return font;
}

bool SystemFont::IsTrueType() const {
  const char* format = FT_Get_Font_Format(impl_->face);
  return format && std::strcmp(format, "TrueType") == 0;
}

bool SystemFont::IsBold() const { return impl_->face->style_flags & FT_STYLE_FLAG_BOLD; }
bool SystemFont::IsItalic() const { return impl_->face->style_flags & FT_STYLE_FLAG_ITALIC; }

bool SystemFont::HasGlyph(char32_t ch) const { return impl_->GlyphIndex(ch) != 0; }

int SystemFont::AdvanceWidth(char32_t ch) const {
  FT_UInt index = impl_->GlyphIndex(ch);
  if (index == 0) return 0;
  FT_Fixed advance = 0;
  // FT_LOAD_NO_SCALE gives the advance in font units for Scaled; a failed lookup counts as no
  // width.
  if (FT_Get_Advance(impl_->face, index, FT_LOAD_NO_SCALE, &advance) != 0) return 0;
  return impl_->Scaled(advance);
}

std::vector<KerningPair> SystemFont::KerningPairs(const std::vector<char32_t>& chars) const {
  std::vector<KerningPair> pairs;
  // A face without kerning data returns at once, without looking up any glyphs.
  if (!FT_HAS_KERNING(impl_->face)) return pairs;
  std::vector<FT_UInt> indices;
  indices.reserve(chars.size());
  for (char32_t c : chars) indices.push_back(impl_->GlyphIndex(c));
  // Every ordered pair is tried, including a character with itself, so n usable characters cost
  // n*n lookups, and duplicates in chars produce duplicate pairs.
  for (size_t i = 0; i < chars.size(); ++i) {
    if (indices[i] == 0) continue;
    for (size_t j = 0; j < chars.size(); ++j) {
      if (indices[j] == 0) continue;
      FT_Vector delta{};
      if (FT_Get_Kerning(impl_->face, indices[i], indices[j], FT_KERNING_UNSCALED, &delta) != 0) continue;
      int adjust = impl_->Scaled(delta.x);
      if (adjust != 0) pairs.push_back({chars[i], chars[j], adjust});
    }
  }
  return pairs;
}

namespace {

struct DecomposeState {
  GlyphOutline* outline;
  double scale;
  // Converts font units to thousandths of an em but keeps fractions, unlike Scaled.
  OutlinePoint P(const FT_Vector* v) const { return {v->x * scale, v->y * scale}; }
};

int MoveTo(const FT_Vector* to, void* user) {
  auto* s = static_cast<DecomposeState*>(user);
  // Starts a contour at the point with no segments yet; each later segment begins where the
  // previous one ended.
  s->outline->contours.push_back({s->P(to), {}});
  return 0;
}
int LineTo(const FT_Vector* to, void* user) {
  auto* s = static_cast<DecomposeState*>(user);
  // A non-zero return aborts FT_Outline_Decompose, so a segment before any move makes Outline
  // return nullopt.
  if (s->outline->contours.empty()) return 1;
  s->outline->contours.back().segments.push_back({OutlineSegment::Line, {}, {}, s->P(to)});
  return 0;
}
int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto* s = static_cast<DecomposeState*>(user);
  if (s->outline->contours.empty()) return 1;
  // c2 stays zero for a quadratic segment.
  s->outline->contours.back().segments.push_back({OutlineSegment::Quadratic, s->P(control), {}, s->P(to)});
  return 0;
}
int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* s = static_cast<DecomposeState*>(user);
  if (s->outline->contours.empty()) return 1;
  s->outline->contours.back().segments.push_back({OutlineSegment::Cubic, s->P(c1), s->P(c2), s->P(to)});
  return 0;
}

}  // namespace

std::optional<GlyphOutline> SystemFont::Outline(char32_t ch) const {
  FT_UInt index = impl_->GlyphIndex(ch);
  if (index == 0) return std::nullopt;
  // Loading unscaled and unhinted keeps the points in font units, so the metrics' scale applies to
  // them.
  if (FT_Load_Glyph(impl_->face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
    return std::nullopt;
  FT_GlyphSlot slot = impl_->face->glyph;
  GlyphOutline outline;
  outline.advance = impl_->Scaled(slot->advance.x);
  // A glyph in any format other than an outline keeps its advance but has no contours.
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return outline;
  DecomposeState state{&outline, impl_->scale};
  // Value-initialisation leaves shift and delta at zero, so points arrive unshifted.
  FT_Outline_Funcs funcs{};
  funcs.move_to = MoveTo;
  funcs.line_to = LineTo;
  funcs.conic_to = ConicTo;
  funcs.cubic_to = CubicTo;
  if (FT_Outline_Decompose(&slot->outline, &funcs, &state) != 0) return std::nullopt;
  return outline;
}

std::vector<uint8_t> SystemFont::FileData() const {
  // An unreadable file yields an empty vector, because the two iterators then meet at once.
  std::ifstream in(path_, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace veltrane::platform
