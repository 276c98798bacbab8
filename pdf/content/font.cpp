/*
 * Makes the font objects of a document: standard fonts from built-in metrics, installed TrueType
 * fonts referenced by name (optionally embedded or tied to a code page), and Type 3 subset fonts
 * built from a SubsetPlan. Each creator fills the TPDFFont's FontMeasure (widths, box, ascent,
 * descent, kerning) for measuring. It also writes the font's dictionaries into the document pool
 * as indirect objects before returning, so FontDict is set on success. ToCodes later turns UTF-8
 * into one-byte codes: through OwnCodes when a code-page or subset font filled it, otherwise as
 * Windows-1252. Codes the measure gives no width are then dropped.
 */
#include "pdf/content/font.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "pdf/content/font_standard_metrics.h"
#include "pdf/content/font_subset.h"
#include "pdf/content/font_text_codes.h"
#include "platform/font_engine.h"

namespace veltrane::pdf {

// A character missing from OwnCodes is dropped before KeepShowable, so neither path ever emits a
// code that has no width.
std::string TPDFFont::ToCodes(std::string_view utf8) const {
  if (OwnCodes.empty()) return Measure.KeepShowable(Utf8ToWindows1252(utf8));
  std::string codes;
  for (char32_t c : DecodeUtf8(utf8)) {
    auto it = OwnCodes.find(c);
    if (it != OwnCodes.end()) codes += static_cast<char>(it->second);
  }
  return Measure.KeepShowable(codes);
}

// n = 1 gives the first table entry and 19 the last; 0, 20 and negatives give -1, which
// CreateSubsetFont treats as failure.
int CharsetCode(int n) {
  static constexpr int kCodes[] = {0, 1, 2, 128, 129, 134, 136, 255, 130, 177,
                                   178, 161, 162, 163, 222, 238, 204, 77, 186};
  return n >= 1 && n <= 19 ? kCodes[n - 1] : -1;
}

// Only a Type1 dictionary is written, without Widths or a FontDescriptor; the copied widths serve
// measuring alone.
std::unique_ptr<TPDFFont> CreateStandardFont(TPDFDocument& doc, int number, std::string resource_name) {
  if (number < 0 || number >= kStandardFontCount) return nullptr;
  const StandardFontMetrics& m = kStandardFonts[number];
  auto font = std::make_unique<TPDFFont>();
  font->Kind = FontKind::Standard;
  font->FontName = m.name;
  FontMeasure& f = font->Measure;
  f.resource_name = std::move(resource_name);
  f.first_code = m.first_code;
  f.last_code = m.last_code;
  f.widths.assign(m.widths, m.widths + (m.last_code - m.first_code + 1));
  f.ascent = m.ascent;
  f.descent = m.descent;
  // The metrics keep the box as left, bottom, right, top, so the fields are assigned by name into
  // the measure's left, top, right, bottom order.
  f.bbox = {m.bbox.left, m.bbox.top, m.bbox.right, m.bbox.bottom};

  TPDFStructure& pool = doc.Pool();
  TPDFDictionary* dict = pool.NewDictionary();
  dict->SetValue("Type", pool.NewName("Font"));
  dict->SetValue("Subtype", pool.NewName("Type1"));
  dict->SetValue("BaseFont", pool.NewName(m.name));
  // Symbol and ZapfDingbats have win_ansi false and keep their built-in encoding.
  if (m.win_ansi) dict->SetValue("Encoding", pool.NewName("WinAnsiEncoding"));
  doc.AddIndirect(dict);
  font->FontDict = dict;
  return font;
}

namespace {

struct ParsedName {
  std::string family;
  platform::FontStyle style = platform::FontStyle::Regular;
  std::string style_suffix;  // ",Bold" ...
  int code_page = 0;         // 0: none given
};

// The lambda takes unsigned char so bytes above 127 are valid arguments to std::isspace.
std::string Trim(std::string s) {
  auto not_space = [](unsigned char c) { return !std::isspace(c); };
  s.erase(s.begin(), std::find_if(s.begin(), s.end(), not_space));
  s.erase(std::find_if(s.rbegin(), s.rend(), not_space).base(), s.end());
  return s;
}

// Example: "Arial [Bold] {1250}" loses everything from the brace on, is trimmed to "Arial [Bold]",
// and yields family "Arial", style Bold, suffix ",Bold" and code page 1250. A style tag therefore
// only counts when it comes before the braces, and at most one tag is removed.
ParsedName ParseFontName(std::string_view name, bool code_page_syntax) {
  ParsedName p;
  std::string s(name);
  if (code_page_syntax) {
    if (auto brace = s.find('{'); brace != std::string::npos) {
      p.code_page = std::atoi(s.c_str() + brace + 1);
      // atoi gives 0 for "{}" or non-digits; -1 keeps "braces given" apart from 0, "none given".
      if (p.code_page == 0) p.code_page = -1;  // braces without a number: the default set
      s.erase(brace);
    }
  }
  s = Trim(s);
  static const struct { const char* suffix; platform::FontStyle style; const char* pdf; } kStyles[] = {
      {" [BoldItalic]", platform::FontStyle::BoldItalic, ",BoldItalic"},
      {" [Bold]", platform::FontStyle::Bold, ",Bold"},
      {" [Italic]", platform::FontStyle::Italic, ",Italic"},
  };
  for (const auto& st : kStyles) {
    if (s.ends_with(st.suffix)) {
      s.erase(s.size() - std::string_view(st.suffix).size());
      p.style = st.style;
      p.style_suffix = st.pdf;
      break;
    }
  }
  p.family = Trim(s);
  return p;
}

// Picks the character set asked of SystemFont::Open; every other page, including 0 and -1, gets 1.
int CharsetOfCodePage(int code_page) {
  switch (code_page) {
    case 437: case 850: case 852: return 255;
    case 1250: return 238;
    case 1251: return 204;
    case 1255: return 177;
    default: return 1;
  }
}

// The character of each byte of an 8-bit code page (U+FFFD where iconv knows none).
std::vector<char32_t> CodePageCharacters(int code_page) {
  std::vector<char32_t> chars(256);
  for (int c = 0; c < 256; ++c) chars[c] = FromWindows1252(static_cast<unsigned char>(c));
  // Code pages 0, -1 and 1252, and any page iconv cannot open, keep the Windows-1252 table.
  if (code_page <= 0 || code_page == 1252) return chars;
  // Pages below 1000 are named "IBM437" style, the others "CP1250" style.
  const std::string name = (code_page < 1000 ? "IBM" : "CP") + std::to_string(code_page);
  iconv_t cd = iconv_open("UTF-32LE", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return chars;
  for (int c = 0; c < 256; ++c) {
    char in = static_cast<char>(c);
    unsigned char out[4] = {};
    char* in_ptr = &in;
    char* out_ptr = reinterpret_cast<char*>(out);
    size_t in_left = 1, out_left = 4;
    // The converter state is reset before each byte, so every byte is converted on its own.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    chars[c] = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<size_t>(-1)
                   ? U'\uFFFD'
                   : static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
  }
  iconv_close(cd);
  return chars;
}

TPDFStream* NewIndirectStream(TPDFDocument& doc, const std::string& content, bool compress) {
  TPDFStream* stream = doc.Pool().NewStream("");
  stream->SetContent(content, compress);
  doc.AddIndirect(stream);
  return stream;
}

// Callers here only pass objects already added through AddIndirect or NewIndirectStream.
TPDFIndRef* RefOf(TPDFDocument& doc, const TPDFObject* object) {
  return doc.Pool().NewIndRef(object->Number, object->Generation);
}

// FirstChar, LastChar and Widths of a simple font from its measure.
void SetCodeWidths(TPDFStructure& pool, TPDFDictionary* dict, const FontMeasure& f) {
  dict->SetValue("FirstChar", pool.NewNumeric(f.first_code));
  dict->SetValue("LastChar", pool.NewNumeric(f.last_code));
  TPDFArray* widths = pool.NewArray();
  for (int w : f.widths) widths->Add(pool.NewNumeric(w));
  dict->SetValue("Widths", widths);
}

}  // namespace

std::unique_ptr<TPDFFont> CreateTrueTypeFont(TPDFDocument& doc, std::string_view name,
                                             const TrueTypeOptions& options, std::string resource_name) {
  ParsedName parsed = ParseFontName(name, true);
  // A name that is empty, blank, or only braces or a style tag is refused.
  if (parsed.family.empty()) return nullptr;
  auto installed = platform::SystemFont::Open(
      {parsed.family, parsed.style, CharsetOfCodePage(parsed.code_page), /*truetype_only=*/true});
  if (!installed) return nullptr;
  const platform::FontMetrics& m = installed->Metrics();
  // Embed mode 2 skips this check and embeds even a font that forbids embedding.
  if (options.embed == 1 && m.embedding_forbidden) return nullptr;

  auto font = std::make_unique<TPDFFont>();
  font->FontName = std::string(name);
  font->CompressFontFile = options.compress;
  font->Kind = options.embed == 1 || options.embed == 2 ? FontKind::TrueTypeEmbedded : FontKind::TrueType;
  FontMeasure& f = font->Measure;
  f.resource_name = std::move(resource_name);
  f.first_code = m.first_char;
  // The max keeps at least one code in the range, so Widths never comes out empty.
  f.last_code = std::max(m.first_char, m.last_char);
  const std::vector<char32_t> chars_of_code = CodePageCharacters(parsed.code_page);
  // Each code's width is the advance of the character that byte stands for in the code page, or in
  // Windows-1252 without one.
  for (int code = f.first_code; code <= f.last_code; ++code)
    f.widths.push_back(installed->AdvanceWidth(chars_of_code[static_cast<size_t>(code)]));
  if (parsed.code_page != 0)
    for (int code = 255; code >= 1; --code) font->OwnCodes[chars_of_code[static_cast<size_t>(code)]] = static_cast<unsigned char>(code);
  f.ascent = m.ascent;
  // The descent is forced negative whatever sign the platform reports.
  f.descent = -std::abs(m.descent);
  f.bbox = {m.bbox_left, m.bbox_top, m.bbox_right, m.bbox_bottom};
  if (options.load_kerning) {
    std::vector<char32_t> chars;
    // Kerning is always looked up through Windows-1252 characters from code 32 up, even with a
    // code page.
    for (int code = std::max(f.first_code, 32); code <= f.last_code; ++code)
      chars.push_back(FromWindows1252(static_cast<unsigned char>(code)));
    for (const auto& k : installed->KerningPairs(chars)) {
      auto a = ToWindows1252(k.first), b = ToWindows1252(k.second);
      // Pairs with a character outside Windows-1252 are dropped. Example: pair codes 65 and 86
      // give key 65 * 65536 + 86, with the adjustment negated.
      if (a && b) f.kerning[static_cast<uint32_t>(*a) * 65536u + *b] = -k.adjust;
    }
  }

  TPDFStructure& pool = doc.Pool();
  std::string base_font = parsed.family;
  // Example: "Times New Roman [Bold]" becomes BaseFont "TimesNewRoman,Bold".
  base_font.erase(std::remove(base_font.begin(), base_font.end(), ' '), base_font.end());
  base_font += parsed.style_suffix;

  TPDFDictionary* descriptor = pool.NewDictionary();
  descriptor->SetValue("Type", pool.NewName("FontDescriptor"));
  descriptor->SetValue("FontName", pool.NewName(base_font));
  // PDF box order is left, bottom, right, top.
  descriptor->SetValue("FontBBox", pool.NewNumberArray({static_cast<double>(m.bbox_left), static_cast<double>(m.bbox_bottom),
                                                        static_cast<double>(m.bbox_right), static_cast<double>(m.bbox_top)}));
  // Flag bit 1 is fixed pitch, bit 4 symbolic and bit 32 nonsymbolic, so exactly one of the last
  // two is set.
  descriptor->SetValue("Flags", pool.NewNumeric((m.symbol_charset ? 4 : 32) + (m.fixed_pitch ? 1 : 0)));
  descriptor->SetValue("MissingWidth", pool.NewNumeric(750));
  descriptor->SetValue("StemV", pool.NewNumeric(0));
  descriptor->SetValue("ItalicAngle", pool.NewNumeric(m.italic_angle));
  descriptor->SetValue("CapHeight", pool.NewNumeric(m.ascent));
  descriptor->SetValue("Ascent", pool.NewNumeric(m.ascent));
  descriptor->SetValue("Descent", pool.NewNumeric(-std::abs(m.descent)));
  descriptor->SetValue("MaxWidth", pool.NewNumeric(m.max_width));
  descriptor->SetValue("AvgWidth", pool.NewNumeric(m.avg_width));
  if (font->Kind == FontKind::TrueTypeEmbedded) {
    std::vector<uint8_t> data = installed->FileData();
    // Returns before the descriptor or font dictionary is added.
    if (data.empty()) return nullptr;
    TPDFStream* file = NewIndirectStream(doc, std::string(data.begin(), data.end()), options.compress);
    // Length1 is the size of the uncompressed font file, whatever options.compress does to the
    // stream.
    file->Dict()->SetValue("Length1", pool.NewNumeric(static_cast<double>(data.size())));
    descriptor->SetValue("FontFile2", RefOf(doc, file));
  }
  doc.AddIndirect(descriptor);

  TPDFDictionary* dict = pool.NewDictionary();
  dict->SetValue("Type", pool.NewName("Font"));
  dict->SetValue("Subtype", pool.NewName("TrueType"));
  dict->SetValue("BaseFont", pool.NewName(base_font));
  if (parsed.code_page == 0) {
    dict->SetValue("Encoding", pool.NewName("WinAnsiEncoding"));
  } else {
    // A code page names its upper half's glyphs by their characters.
    TPDFDictionary* encoding = pool.NewDictionary();
    encoding->SetValue("Type", pool.NewName("Encoding"));
    encoding->SetValue("BaseEncoding", pool.NewName("WinAnsiEncoding"));
    static constexpr int kNamed[] = {437, 850, 852, 1250, 1251, 1252, 1255};
    // Only these pages get a Differences array; other pages, and -1, keep only the BaseEncoding.
    if (std::find(std::begin(kNamed), std::end(kNamed), parsed.code_page) != std::end(kNamed)) {
      TPDFArray* differences = pool.NewArray();
      // A single start code of 128 makes the 128 names that follow cover codes 128 through 255 in
      // order.
      differences->Add(pool.NewNumeric(128));
      char glyph[16];
      for (int code = 128; code < 256; ++code) {
        const char32_t ch = chars_of_code[static_cast<size_t>(code)];
        // A byte iconv could not convert is named .notdef, any other gets "uni" plus at least four
        // hex digits of its character.
        std::snprintf(glyph, sizeof glyph, ch == U'\uFFFD' ? ".notdef" : "uni%04X", static_cast<unsigned>(ch));
        differences->Add(pool.NewName(glyph));
      }
      encoding->SetValue("Differences", differences);
    }
    dict->SetValue("Encoding", encoding);
  }
  SetCodeWidths(pool, dict, f);
  dict->SetValue("FontDescriptor", RefOf(doc, descriptor));
  // The font dictionary is added last, after the descriptor it references already has its number.
  doc.AddIndirect(dict);
  font->FontDict = dict;
  return font;
}

std::unique_ptr<TPDFFont> CreateSubsetFont(TPDFDocument& doc, std::string_view name, int charset,
                                           std::u32string_view characters, std::string resource_name) {
  const int charset_code = CharsetCode(charset);
  if (charset_code < 0) return nullptr;
  // No code-page syntax here, so braces stay in the family name.
  ParsedName parsed = ParseFontName(name, false);
  auto installed = platform::SystemFont::Open({parsed.family, parsed.style, charset_code, false});
  if (!installed) return nullptr;
  SubsetPlan plan = PlanSubset(*installed, characters);

  auto font = std::make_unique<TPDFFont>();
  font->Kind = FontKind::Subset;
  font->FontName = std::string(name);
  FontMeasure& f = font->Measure;
  f.resource_name = std::move(resource_name);
  f.first_code = plan.first_code;
  f.last_code = plan.last_code;
  f.widths = plan.widths;
  f.ascent = installed->Metrics().ascent;
  f.descent = -std::abs(installed->Metrics().descent);
  // The plan keeps left, bottom, right, top; the measure takes left, top, right, bottom.
  f.bbox = {plan.bbox[0], plan.bbox[3], plan.bbox[2], plan.bbox[1]};

  TPDFStructure& pool = doc.Pool();
  TPDFDictionary* char_procs = pool.NewDictionary();
  std::vector<std::pair<int, char32_t>> unicode;
  std::vector<const SubsetGlyph*> by_code;
  for (const auto& g : plan.glyphs) {
    TPDFStream* proc = NewIndirectStream(doc, g.procedure, true);
    char_procs->SetValue(g.name, RefOf(doc, proc));
    // OwnCodes lets ToCodes map each planned character to the code PlanSubset chose for it.
    font->OwnCodes[g.ch] = static_cast<unsigned char>(g.code);
    by_code.push_back(&g);
  }
  // Sorting by code gives ToUnicode and Differences ascending codes; plan.glyphs stays in order of
  // first appearance.
  std::sort(by_code.begin(), by_code.end(), [](auto* a, auto* b) { return a->code < b->code; });
  for (const auto* g : by_code) unicode.emplace_back(g->code, g->ch);

  TPDFStream* to_unicode = NewIndirectStream(doc, ToUnicodeCMap(unicode), true);
  TPDFDictionary* cmap = to_unicode->Dict();
  cmap->SetValue("Type", pool.NewName("CMap"));
  cmap->SetValue("CMapName", pool.NewName("Adobe--000"));
  TPDFDictionary* system_info = pool.NewDictionary();
  system_info->SetValue("Registry", pool.NewString("Adobe"));
  system_info->SetValue("Ordering", pool.NewString(""));
  system_info->SetValue("Supplement", pool.NewNumeric(0));
  cmap->SetValue("CIDSystemInfo", system_info);
  cmap->SetValue("WMode", pool.NewNumeric(0));

  TPDFDictionary* encoding = pool.NewDictionary();
  encoding->SetValue("Type", pool.NewName("Encoding"));
  TPDFArray* differences = pool.NewArray();
  // Starting at -2 makes the first glyph always write its code; a code only appears where a run of
  // consecutive codes starts. Example: codes 72, 101, 102 give 72 /AP0048 101 /AP0065 /AP0066.
  int previous = -2;
  for (const auto* g : by_code) {
    if (g->code != previous + 1) differences->Add(pool.NewNumeric(g->code));
    differences->Add(pool.NewName(g->name));
    previous = g->code;
  }
  encoding->SetValue("Differences", differences);

  TPDFDictionary* dict = pool.NewDictionary();
  dict->SetValue("Type", pool.NewName("Font"));
  dict->SetValue("Subtype", pool.NewName("Type3"));
  dict->SetValue("FontBBox", pool.NewNumberArray({static_cast<double>(plan.bbox[0]), static_cast<double>(plan.bbox[1]),
                                                  static_cast<double>(plan.bbox[2]), static_cast<double>(plan.bbox[3])}));
  // Glyph procedures are drawn in thousandths of an em, which this matrix scales to text space.
  dict->SetValue("FontMatrix", pool.NewNumberArray({0.001, 0, 0, 0.001, 0, 0}));
  dict->SetValue("Encoding", encoding);
  dict->SetValue("CharProcs", char_procs);
  SetCodeWidths(pool, dict, f);
  dict->SetValue("ToUnicode", RefOf(doc, to_unicode));
  doc.AddIndirect(dict);
  font->FontDict = dict;
  return font;
}

}  // namespace veltrane::pdf
