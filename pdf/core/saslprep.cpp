/*
 * Implements SASLprep over code points. DecodeUtf8 turns the input into code points, SaslPrep maps
 * spaces and drops characters mapped to nothing, and Nfkc normalises through Decompose, canonical
 * ordering and Compose. The result is then checked against the prohibited, unassigned and
 * bidirectional tables and re-encoded with EncodeUtf8. Every lookup is a binary search in the
 * tables of saslprep_tables.h, which must stay sorted by code point for that to work.
 */
#include "pdf/core/saslprep.h"

#include <algorithm>
#include <vector>

#include "pdf/core/saslprep_tables.h"

namespace veltrane::pdf {
namespace {

using namespace saslprep;

bool InRanges(const CodeRange* table, size_t count, char32_t c) {
  const CodeRange* end = table + count;
  // Finds the first range whose start exceeds c; only the range before it can hold c. E.g. with
  // ranges {0x20,0x20} and {0x80,0x9F}, c 0x85 lands after the second and lies inside it.
  const CodeRange* it = std::upper_bound(table, end, c, [](char32_t v, const CodeRange& r) { return v < r.first; });
  return it != table && c <= (it - 1)->last;
}

uint8_t CombiningClassOf(char32_t c) {
  const CombiningClass* end = kCombiningClasses + kCombiningClassCount;
  const CombiningClass* it =
      std::lower_bound(kCombiningClasses, end, c, [](const CombiningClass& e, char32_t v) { return e.code < v; });
  // Code points absent from the table are starters, class 0.
  return it != end && it->code == c ? it->value : 0;
}

// Hangul syllables decompose and compose by arithmetic (Unicode chapter 3.12).
constexpr char32_t kSBase = 0xAC00, kLBase = 0x1100, kVBase = 0x1161, kTBase = 0x11A7;
constexpr char32_t kJamoLCount = 19, kVCount = 21, kTCount = 28, kNCount = kVCount * kTCount,
                 kSCount = kJamoLCount * kNCount;

void Decompose(char32_t c, std::vector<char32_t>& out) {
  // E.g. U+AC01: s 1 gives L U+1100, V U+1161 and T U+11A8; a syllable whose s % 28 is 0 has no
  // trailing consonant.
  if (c >= kSBase && c < kSBase + kSCount) {
    const char32_t s = c - kSBase;
    out.push_back(kLBase + s / kNCount);
    out.push_back(kVBase + (s % kNCount) / kTCount);
    if (s % kTCount != 0) out.push_back(kTBase + s % kTCount);
    return;
  }
  const Decomposition* end = kDecompositions + kDecompositionCount;
  const Decomposition* it =
      std::lower_bound(kDecompositions, end, c, [](const Decomposition& d, char32_t v) { return d.code < v; });
  if (it == end || it->code != c) {
    out.push_back(c);
    return;
  }
  // The stored sequence is appended as it is, without decomposing it again.
  out.insert(out.end(), kDecompositionData + it->offset, kDecompositionData + it->offset + it->length);
}

char32_t Compose(char32_t first, char32_t second) {
  if (first >= kLBase && first < kLBase + kJamoLCount && second >= kVBase && second < kVBase + kVCount) {
    // Leading consonant plus vowel: U+1100 and U+1161 give U+AC00.
    return kSBase + ((first - kLBase) * kVCount + (second - kVBase)) * kTCount;
  }
  // An LV syllable with no trailing part plus a trailing consonant above TBase: U+AC00 and U+11A8
  // give U+AC01.
  if (first >= kSBase && first < kSBase + kSCount && (first - kSBase) % kTCount == 0 && second > kTBase &&
      second < kTBase + kTCount) {
    return first + (second - kTBase);
  }
  const Composition* end = kCompositions + kCompositionCount;
  const Composition* it = std::lower_bound(kCompositions, end, std::pair(first, second),
                                           [](const Composition& e, const std::pair<char32_t, char32_t>& v) {
                                             return std::pair(e.first, e.second) < v;
                                           });
  return it != end && it->first == first && it->second == second ? it->composite : 0;
}

// NFKC: full compatibility decomposition, canonical order, canonical composition.
std::vector<char32_t> Nfkc(const std::vector<char32_t>& text) {
  std::vector<char32_t> s;
  s.reserve(text.size());
  for (char32_t c : text) Decompose(c, s);
  // Canonical ordering: a stable sort of each run of non-starters by combining class.
  for (size_t i = 0; i < s.size();) {
    if (CombiningClassOf(s[i]) == 0) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < s.size() && CombiningClassOf(s[j]) != 0) ++j;
    // Stable, so marks of equal class keep their order; e.g. a, U+0301 (230), U+0323 (220) becomes
    // a, U+0323, U+0301.
    std::stable_sort(s.begin() + long(i), s.begin() + long(j),
                     [](char32_t a, char32_t b) { return CombiningClassOf(a) < CombiningClassOf(b); });
    i = j;
  }
  if (s.empty()) return s;
  // Composition runs in place. out is the next write position, starterPos the last kept starter,
  // and lastClass the class of the last kept character, 0 when that is the starter itself.
  size_t starterPos = 0, out = 1;
  int lastClass = CombiningClassOf(s[0]) == 0 ? 0 : 256;  // a leading non-starter blocks all
  for (size_t i = 1; i < s.size(); ++i) {
    const char32_t c = s[i];
    const int cls = CombiningClassOf(c);
    const char32_t composite = lastClass == 256 ? 0 : Compose(s[starterPos], c);
    // A mark composes unless a kept mark of equal or higher class stands between it and the
    // starter; e.g. e, U+0301 turns s[0] into U+00E9, drops the mark and leaves lastClass as it
    // was.
    if (composite != 0 && (lastClass < cls || lastClass == 0)) {
      s[starterPos] = composite;
      continue;
    }
    if (cls == 0) starterPos = out;
    lastClass = cls;
    s[out++] = c;
  }
  s.resize(out);
  return s;
}

bool DecodeUtf8(std::string_view in, std::vector<char32_t>& out) {
  for (size_t i = 0; i < in.size();) {
    const uint8_t b = uint8_t(in[i]);
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    // Fails on a bad lead byte or when the sequence would run past the end.
    if (extra < 0 || i + size_t(extra) >= in.size()) return false;
    char32_t c = extra == 0 ? b : char32_t(b & (0x3F >> extra));
    for (int k = 1; k <= extra; ++k) {
      const uint8_t next = uint8_t(in[i + size_t(k)]);
      if ((next & 0xC0) != 0x80) return false;
      c = (c << 6) | (next & 0x3F);
    }
    static constexpr char32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
    // Overlong forms, values past U+10FFFF and surrogates fail.
    if (c < kLeast[extra] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return false;
    out.push_back(c);
    i += size_t(extra) + 1;
  }
  return true;
}

void EncodeUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::optional<std::string> SaslPrep(std::string_view utf8) {
  std::vector<char32_t> text;
  if (!DecodeUtf8(utf8, text)) return std::nullopt;
  std::vector<char32_t> mapped;
  mapped.reserve(text.size());
  for (char32_t c : text) {
    if (InRanges(kNonAsciiSpace, kNonAsciiSpaceCount, c)) {
      mapped.push_back(U' ');
    } else if (!InRanges(kMappedToNothing, kMappedToNothingCount, c)) {
      mapped.push_back(c);
    }
  }
  // Normalisation follows mapping and precedes the checks, so characters that NFKC produces are
  // checked too.
  const std::vector<char32_t> normal = Nfkc(mapped);
  bool randAL = false, leftToRight = false;
  for (char32_t c : normal) {
    if (InRanges(kProhibited, kProhibitedCount, c) || InRanges(kUnassigned, kUnassignedCount, c)) return std::nullopt;
    randAL = randAL || InRanges(kRandAL, kRandALCount, c);
    leftToRight = leftToRight || InRanges(kL, kLCount, c);
  }
  // Right-to-left text must not mix in left-to-right characters and must start and end with
  // right-to-left ones.
  if (randAL && (leftToRight || !InRanges(kRandAL, kRandALCount, normal.front()) ||
                 !InRanges(kRandAL, kRandALCount, normal.back()))) {
    return std::nullopt;
  }
  std::string out;
  for (char32_t c : normal) EncodeUtf8(c, out);
  // An empty input passes every check and gives an empty string.
  return out;
}

}  // namespace veltrane::pdf
