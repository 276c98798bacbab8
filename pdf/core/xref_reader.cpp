/*
 * Walks the cross-reference chain of a PDF byte image. FindStartXRef finds the first section's
 * offset near the end of the file, and ReadSection follows the /Prev links, reading each section
 * as a classic table or a cross-reference stream. Entries, section offsets and trailer text leave
 * through the OnEntry, OnSection and OnTrailer callbacks rather than being stored. hasPrev_ and
 * pendingPrev_ carry each section's /Prev back to ReadSection, while visited_, sections_ and
 * depth_ bound loops and nesting. Failed keeps only the first error message and returns false.
 */
#include "pdf/core/xref_reader.h"

#include <algorithm>
#include <vector>

#include "pdf/core/filters.h"
#include "pdf/core/parser.h"
#include "pdf/core/structure.h"

namespace veltrane::pdf {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the digits of a fixed-width field; anything else in it is skipped.
std::int64_t FieldNumber(std::string_view field) {
  // Digits stop accumulating once v reaches 2^50, so long digit runs cannot overflow: "0000012345"
  // gives 12345 and " 17" gives 17.
  std::int64_t v = 0;
  for (char c : field) {
    if (IsDigit(c) && v < (std::int64_t{1} << 50)) v = v * 10 + (c - '0');
  }
  return v;
}

bool NumberValue(const TPDFDictionary* dict, std::string_view key, double& value) {
  TPDFObject* o = dict->GetValue(key);
  // A missing value or a non-numeric one, such as an indirect reference, gives false and leaves
  // `value` unchanged.
  if (o == nullptr || o->AsNumeric() == nullptr) return false;
  value = o->AsNumeric()->Value;
  return true;
}

}  // namespace

bool TPDFXRefReader::Failed(std::string reason) {
  if (error_.empty()) error_ = std::move(reason);
  return false;
}

std::string_view TPDFXRefReader::Window(std::size_t from, std::size_t length) const {
  // An offset past the end gives an empty view; otherwise the length is clamped to the bytes that
  // remain.
  if (from >= image_.size()) return {};
  return image_.substr(from, std::min(length, image_.size() - from));
}

std::size_t TPDFXRefReader::FindStartXRef() const {
  const std::size_t tailStart = image_.size() > 1024 ? image_.size() - 1024 : 0;
  std::string_view tail = image_.substr(tailStart);
  // When %%EOF is found, the number just before it (after skipping whitespace), looked for within
  // 5000 bytes, is taken as the start offset. A missing number gives 0, and the startxref search
  // below is not tried.
  std::size_t eof = tail.rfind("%%EOF");
  if (eof != std::string_view::npos) {
    const std::size_t end = tailStart + eof;
    const std::size_t start = end > 5000 ? end - 5000 : 0;
    std::string_view before = image_.substr(start, end - start);
    std::size_t i = before.size();
    while (i > 0 && IsPdfWhitespace(static_cast<unsigned char>(before[i - 1]))) --i;
    std::size_t digitsEnd = i;
    while (i > 0 && IsDigit(before[i - 1])) --i;
    if (i == digitsEnd) return 0;
    return static_cast<std::size_t>(FieldNumber(before.substr(i, std::min<std::size_t>(digitsEnd - i, 18))));
  }
  // Without %%EOF, the digits after the last "startxref" in the tail are used; 0 means none were
  // found.
  std::size_t word = tail.rfind("startxref");
  if (word == std::string_view::npos) return 0;
  std::size_t i = word + 9;
  while (i < tail.size() && IsPdfWhitespace(static_cast<unsigned char>(tail[i]))) ++i;
  std::size_t digitsStart = i;
  while (i < tail.size() && IsDigit(tail[i])) ++i;
  if (i == digitsStart) return 0;
  return static_cast<std::size_t>(FieldNumber(tail.substr(digitsStart, std::min<std::size_t>(i - digitsStart, 18))));
}

bool TPDFXRefReader::ReadSection(std::size_t offset) {
  // Hybrid files nest one level (a table naming its stream); anything deeper is damage.
  if (depth_ > 8) return Failed("cross-reference sections nested deeper than 8 levels");
  ++depth_;
  bool result = true;
  for (std::size_t x = offset;;) {
    // Hitting a visited offset or the section limit ends the walk without an error, and the result
    // stays as it was.
    if (visited_.count(x) != 0 || ++sections_ > kMaxSections) break;  // a loop in the chain: cut it
    visited_.insert(x);
    // The window starts up to 10 bytes before the offset, so an offset that points slightly past
    // the keyword still finds it.
    const std::size_t windowStart = x >= 10 ? x - 10 : 0;
    std::string_view window = Window(windowStart, 1024);
    std::size_t xref = window.find("xref");
    // A match preceded by 't' is the tail of "startxref" and is ignored.
    if (xref != std::string_view::npos && xref > 0 && window[xref - 1] == 't') xref = std::string_view::npos;
    const std::size_t obj = window.find(" obj");
    bool ok = false;
    // Whichever keyword comes first decides; a cross-reference stream followed closely by a
    // classic table (usual in hybrid files) is still read as the stream it is.
    if (obj != std::string_view::npos && (xref == std::string_view::npos || obj < xref)) {
      // The offset passed on is just past "obj", where the stream's dictionary begins.
      ok = ReadXRefStream(windowStart + obj + 4);
    } else if (xref != std::string_view::npos) {
      ok = ReadClassicTable(windowStart + xref + 4);
    } else {
      Failed("no cross-reference table or stream at offset " + std::to_string(x) +
             (x >= image_.size() ? " (past the end of the file, " + std::to_string(image_.size()) + " bytes)" : ""));
    }
    if (!ok) {
      result = false;
      break;
    }
    if (OnSection) OnSection(x);
    // The walk continues only when this section's trailer gave a /Prev.
    if (!hasPrev_) break;
    if (pendingPrev_ < 0) {
      result = Failed("the trailer of the section at offset " + std::to_string(x) + " has an unusable /Prev");
      break;
    }
    x = static_cast<std::size_t>(pendingPrev_);
  }
  --depth_;
  return result;
}

bool TPDFXRefReader::ReadClassicTable(std::size_t pos) {
  // Clearing first means a failed table never passes a stale /Prev to ReadSection.
  hasPrev_ = false;
  pendingPrev_ = 0;
  std::size_t p = pos;
  const std::size_t size = image_.size();
  const std::string where = "cross-reference table at offset " + std::to_string(pos - 4);
  for (;;) {
    while (p < size && IsPdfWhitespace(static_cast<unsigned char>(image_[p]))) ++p;
    if (p >= size) return Failed(where + ": the file ends before 'trailer'");
    if (Window(p, 20).find("trailer") != std::string_view::npos) break;
    while (p < size && !IsDigit(image_[p])) ++p;
    std::size_t s = p;
    while (p < size && IsDigit(image_[p])) ++p;
    const std::int64_t first = FieldNumber(image_.substr(s, std::min<std::size_t>(p - s, 12)));
    while (p < size && image_[p] == ' ') ++p;
    s = p;
    while (p < size && IsDigit(image_[p])) ++p;
    const std::int64_t count = FieldNumber(image_.substr(s, std::min<std::size_t>(p - s, 12)));
    // A header without a count, or with a count of 0, ends the entries, and 'trailer' is expected
    // from here.
    if (p == s || !(first >= 0 && count > 0)) break;
    while (p < size && (image_[p] == '\r' || image_[p] == '\n' || image_[p] == ' ')) ++p;
    for (std::int64_t i = 0; i < count; ++i) {
      if (p + 18 > size) {
        return Failed(where + ": the entry of object " + std::to_string(first + i) + " runs past the end of the file");
      }
      // Fixed columns: "0000000017 00000 n" gives offset 17, generation 0 and kind 'n'. Any CR, LF
      // or spaces after the 18 bytes are skipped, so entries ending in one or two line-end bytes
      // both parse.
      const std::int64_t offset = FieldNumber(image_.substr(p, 10));
      const std::int64_t generation = FieldNumber(image_.substr(p + 11, 5));
      const char kind = image_[p + 17];
      if (OnEntry) OnEntry(first + i, offset, kind, generation);
      p += 18;
      while (p < size && (image_[p] == '\r' || image_[p] == '\n' || image_[p] == ' ')) ++p;
    }
  }
  std::string_view window = Window(p, 2048);
  const std::size_t word = window.find("trailer");
  if (word == std::string_view::npos) {
    return Failed(where + ": expected 'trailer' at offset " + std::to_string(p) + " after its entries");
  }
  const std::size_t open = window.find("<<", word);
  const std::string dictionaryWanted = where + ": expected a trailer dictionary at offset " + std::to_string(p + word + 7);
  if (open == std::string_view::npos || window.find(">>", open) == std::string_view::npos) return Failed(dictionaryWanted);
  // The parsed trailer lives in a local pool that dies on return, so it is passed out as text.
  TPDFStructure pool;
  std::size_t at = open;
  TPDFObject* parsed = ParseObjectAt(pool, window, at);
  TPDFDictionary* trailer = parsed != nullptr ? parsed->AsDictionary() : nullptr;
  if (trailer == nullptr) return Failed(dictionaryWanted);
  if (OnTrailer) OnTrailer(trailer->ToPDF());
  double value = 0;
  if (NumberValue(trailer, "XRefStm", value) && value >= 0 && value < static_cast<double>(size)) {
    Hybrid = true;
    // A failure in the nested read still sets error_ when none was set before.
    ReadSection(static_cast<std::size_t>(value));  // its result does not matter
  }
  // The nested read overwrote hasPrev_ and pendingPrev_, so this trailer's own /Prev must be read
  // after it.
  hasPrev_ = false;
  pendingPrev_ = 0;
  if (NumberValue(trailer, "Prev", value)) {
    hasPrev_ = true;
    // A negative or huge /Prev becomes -1, which ReadSection reports as unusable.
    pendingPrev_ = value >= 0 && value < 9e15 ? static_cast<std::int64_t>(value) : -1;
  }
  return true;
}

bool TPDFXRefReader::ReadXRefStream(std::size_t objectStart) {
  hasPrev_ = false;
  pendingPrev_ = 0;
  // The stream dictionary must lie within these 20480 bytes.
  std::string_view window = Window(objectStart, 20480);
  TPDFStructure pool;
  std::size_t at = 0;
  TPDFObject* parsed = ParseObjectAt(pool, window, at);
  TPDFDictionary* dict = parsed != nullptr ? parsed->AsDictionary() : nullptr;
  double size = 0;
  const std::string where = "cross-reference stream at offset " + std::to_string(objectStart);
  if (dict == nullptr || dict->TypeName() != "XRef" || !NumberValue(dict, "Size", size)) {
    return Failed("object at offset " + std::to_string(objectStart) +
                  ": expected a cross-reference stream (a dictionary with /Type /XRef and /Size)");
  }
  std::vector<std::pair<std::int64_t, std::int64_t>> subsections;
  // /Index holds first and count pairs, and an odd trailing number is ignored; without /Index
  // there is one subsection from 0 to /Size.
  if (TPDFArray* index = dict->GetArray("Index")) {
    for (int i = 0; i + 1 < index->Count(); i += 2) {
      auto num = [&](int k) -> std::int64_t {
        TPDFObject* o = index->Get(k);
        return o != nullptr && o->AsNumeric() != nullptr ? static_cast<std::int64_t>(o->AsNumeric()->Value) : 0;
      };
      subsections.emplace_back(num(i), num(i + 1));
    }
  } else {
    subsections.emplace_back(0, static_cast<std::int64_t>(size));
  }
  TPDFArray* widths = dict->GetArray("W");
  const std::string widthsWanted = where + ": /W must hold three field widths of 0 to 8 bytes";
  if (widths == nullptr || widths->Count() <= 2) return Failed(widthsWanted);
  int w[3];
  for (int i = 0; i < 3; ++i) {
    TPDFObject* o = widths->Get(i);
    double v = o != nullptr && o->AsNumeric() != nullptr ? o->AsNumeric()->Value : 0;
    if (v < 0 || v > 8) return Failed(widthsWanted);  // fields wider than 64 bits cannot name an offset
    w[i] = static_cast<int>(v);
  }
  std::size_t streamWord = window.find("stream", dict->EndOffset);
  if (streamWord == std::string_view::npos) return Failed(where + ": expected 'stream' after its dictionary");
  std::size_t dataStart = streamWord + 6;
  // A CR LF or LF after "stream" is skipped before the data.
  if (dataStart < window.size() && window[dataStart] == '\r') ++dataStart;
  if (dataStart < window.size() && window[dataStart] == '\n') ++dataStart;
  double length = 0;
  // An indirect /Length is not followed, so it fails here.
  if (!NumberValue(dict, "Length", length) || length < 0) return Failed(where + ": expected a direct /Length");
  const std::size_t absolute = objectStart + dataStart;
  // Window clamps the raw bytes to the end of the image.
  std::string_view raw = Window(absolute, static_cast<std::size_t>(std::min(length, 9e15)));
  TPDFStream* stream = pool.NewStreamWithDict(dict, std::string(raw));
  // Decoded applies the dictionary's filters to the raw bytes.
  const std::string data = stream->Decoded();
  const std::size_t entrySize = static_cast<std::size_t>(w[0] + w[1] + w[2]);
  std::size_t pos = 0;
  // Fields are big-endian: bytes 01 F4 give 500. The top bit is masked so the result is never
  // negative.
  auto field = [&](int width) -> std::int64_t {
    std::uint64_t v = 0;
    for (int i = 0; i < width; ++i) v = (v << 8) | static_cast<unsigned char>(data[pos++]);
    return static_cast<std::int64_t>(v & 0x7FFFFFFFFFFFFFFFull);
  };
  for (const auto& [first, count] : subsections) {
    for (std::int64_t i = 0; i < count; ++i) {
      // Entries stop as soon as the decoded data runs out, without an error.
      if (entrySize == 0 || pos + entrySize > data.size()) break;
      // With a zero type width, every entry is type 1.
      const std::int64_t type = w[0] == 0 ? 1 : field(w[0]);
      const std::int64_t f2 = field(w[1]);
      const std::int64_t f3 = field(w[2]);
      if (!OnEntry) continue;
      switch (type) {
        case 0: OnEntry(first + i, f2, 'f', f3); break;
        case 1: OnEntry(first + i, f2, 'n', w[2] == 0 ? 0 : f3); break;
        // Type 2 is an object in an object stream: f2 is the stream's object number and f3 the
        // index within it.
        case 2: OnEntry(first + i, f2, 'c', f3); break;
        // An unknown type is still reported, with kind ' ' and zero fields.
        default: OnEntry(first + i, 0, ' ', 0);
      }
    }
  }
  if (OnTrailer) OnTrailer(dict->ToPDF());
  double prev = 0;
  // Unlike the classic table, a /Prev below 1 is ignored here, so 0 is never followed.
  if (NumberValue(dict, "Prev", prev) && prev >= 1) {
    hasPrev_ = true;
    pendingPrev_ = prev < 9e15 ? static_cast<std::int64_t>(prev) : -1;
  }
  return true;
}

}  // namespace veltrane::pdf
