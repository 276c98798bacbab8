/*
 * Walks a file image once, front to back, each time taking whichever of the next "obj", "trailer"
 * and "xref" comes first. ReadHeader reads the number and generation backwards from "obj".
 * ReadBody parses the dictionary after it, steps over any stream data and returns where the walk
 * resumes. Run owns the parse pool; pool_ points at it only while Run runs, and trailers are kept
 * as written-out text because parsed values do not outlive a pool reset.
 */
#include "pdf/core/object_scan.h"

#include <algorithm>
#include <limits>

#include "pdf/core/parser.h"
#include "pdf/core/structure.h"

namespace veltrane::pdf {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSpace(char c) { return IsPdfWhitespace(static_cast<unsigned char>(c)); }
// The "obj" of "endobj" passes this test; ReadHeader then rejects it because no digits stand
// before it.
bool EndsWord(std::string_view text, std::size_t at) {
  return at >= text.size() || IsSpace(text[at]) || IsPdfDelimiter(static_cast<unsigned char>(text[at]));
}

// Parsed dictionaries are dropped in batches so that the scan's memory stays flat.
constexpr int kDictionariesPerPool = 256;
constexpr std::size_t kDictionaryWindow = std::size_t{16} << 20;

}  // namespace

// Reads backwards over whitespace, up to 6 generation digits, whitespace and up to 11 number
// digits. For example, "12 0 obj" with "obj" at 5 gives number 12, generation 0 and offset 0. A
// longer run of digits leaves a digit before where the loop stops and is rejected, and 11 digits
// cannot overflow the 64-bit sum.
bool TPDFObjectScan::ReadHeader(std::size_t objWord, TScannedObject& object) const {
  if (!EndsWord(image_, objWord + 3)) return false;
  std::size_t i = objWord;
  while (i > 0 && IsSpace(image_[i - 1])) --i;
  const std::size_t generationEnd = i;
  while (i > 0 && IsDigit(image_[i - 1]) && generationEnd - i < 6) --i;
  if (i == generationEnd || i == 0 || !IsSpace(image_[i - 1])) return false;
  const std::size_t generationStart = i;
  while (i > 0 && IsSpace(image_[i - 1])) --i;
  const std::size_t numberEnd = i;
  while (i > 0 && IsDigit(image_[i - 1]) && numberEnd - i < 11) --i;
  if (i == numberEnd) return false;
  if (i > 0 && !IsSpace(image_[i - 1]) && !IsPdfDelimiter(static_cast<unsigned char>(image_[i - 1]))) return false;
  std::int64_t number = 0, generation = 0;
  for (std::size_t k = i; k < numberEnd; ++k) number = number * 10 + (image_[k] - '0');
  for (std::size_t k = generationStart; k < generationEnd; ++k) generation = generation * 10 + (image_[k] - '0');
  // Object 0 is refused; generations run up to 65535.
  if (number <= 0 || number > std::numeric_limits<std::int32_t>::max() || generation > 65535) return false;
  object.number = static_cast<std::int32_t>(number);
  object.generation = static_cast<std::int32_t>(generation);
  object.offset = i;
  return true;
}

// Once more than kDictionariesPerPool calls have parsed into the pool, it is reset, which
// invalidates every value read before; only copied results (offsets, flags, written-out text)
// survive.
std::size_t TPDFObjectScan::ReadBody(std::size_t pos, TScannedObject& object) {
  if (++parsedInPool_ > kDictionariesPerPool) {
    pool_->Reset();
    parsedInPool_ = 0;
  }
  const std::size_t size = image_.size();
  std::size_t p = pos;
  while (p < size && IsSpace(image_[p])) ++p;
  if (image_.substr(p, 2) != "<<") return pos;
  // The dictionary is read no further than the next "endobj": a string left open in a damaged
  // object must not send every object after it to the end of the file.
  if (endobj_ != std::string_view::npos && endobj_ < p) endobj_ = image_.find("endobj", p);
  const std::size_t limit = std::min({endobj_, p + kDictionaryWindow, size});
  TPDFObject* value = ParseObjectAt(*pool_, image_.substr(0, limit), p);
  TPDFDictionary* dict = value != nullptr ? value->AsDictionary() : nullptr;
  if (dict == nullptr) return pos;
  const std::string type = dict->TypeName();
  object.objectStream = type == "ObjStm";
  if (type == "XRef") trailers_.push_back({object.offset, dict->ToPDF()});
  while (p < size && IsSpace(image_[p])) ++p;
  if (image_.substr(p, 6) == "stream") {
    std::size_t data = p + 6;
    if (data < size && image_[data] == '\r') ++data;
    if (data < size && image_[data] == '\n') ++data;
    std::size_t after = std::string_view::npos;
    TPDFObject* length = dict->GetValue("Length");
    // /Length counts only when it is a number within the bytes left and "endstream" follows it
    // after whitespace. For example, data at 100 with /Length 50 and "endstream" at 151 after a
    // newline resumes at 160. Otherwise the next "endstream" ends the data, and without one the
    // rest of the file is skipped.
    if (length != nullptr && length->AsNumeric() != nullptr && length->AsNumeric()->Value >= 0 &&
        length->AsNumeric()->Value <= static_cast<double>(size - data)) {
      std::size_t q = data + static_cast<std::size_t>(length->AsNumeric()->Value);
      while (q < size && IsSpace(image_[q])) ++q;
      if (image_.substr(q, 9) == "endstream") after = q + 9;
    }
    if (after == std::string_view::npos) {
      const std::size_t word = image_.find("endstream", data);
      after = word == std::string_view::npos ? size : word + 9;
    }
    p = after;
  }
  std::size_t q = p;
  while (q < size && IsSpace(image_[q])) ++q;
  // end stays 0 when "endobj" does not follow; the walk then resumes after the stream or the
  // dictionary.
  if (image_.substr(q, 6) == "endobj") {
    object.end = q + 6;
    return q + 6;
  }
  return p;
}

// The boundary is recorded even when no dictionary follows. Parsing uses a pool of its own over
// the whole image; the walk resumes at p as the parser leaves it, or just past the keyword on
// failure.
std::size_t TPDFObjectScan::ReadTrailer(std::size_t word) {
  boundaries_.push_back(word);
  std::size_t p = word + 7;
  TPDFStructure pool;
  TPDFObject* parsed = ParseObjectAt(pool, image_, p);
  if (parsed != nullptr && parsed->AsDictionary() != nullptr) {
    trailers_.push_back({word, parsed->ToPDF()});
    return p;
  }
  return word + 7;
}

void TPDFObjectScan::Run() {
  TPDFStructure pool;
  pool_ = &pool;
  parsedInPool_ = 0;
  endobj_ = image_.find("endobj");
  const std::size_t size = image_.size();
  std::size_t pos = 0;
  std::size_t trailer = image_.find("trailer");
  std::size_t xref = image_.find("xref");
  while (pos < size) {
    // A keyword is searched for again only once the walk has passed it, so searches never restart
    // from the front.
    if (trailer != std::string_view::npos && trailer < pos) trailer = image_.find("trailer", pos);
    if (xref != std::string_view::npos && xref < pos) xref = image_.find("xref", pos);
    const std::size_t obj = image_.find("obj", pos);
    const std::size_t next = std::min({obj, trailer, xref});
    if (next == std::string_view::npos) break;
    if (next == trailer) {
      pos = ReadTrailer(trailer);
      continue;
    }
    if (next == xref) {
      // A classic table ("startxref" ends one too, but names no table itself).
      if (xref == 0 || image_[xref - 1] != 't') boundaries_.push_back(xref);
      pos = xref + 4;
      continue;
    }
    TScannedObject object;
    if (!ReadHeader(obj, object)) {
      pos = obj + 3;
      continue;
    }
    // max ensures progress past "obj" even when ReadBody returns its start unchanged.
    pos = std::max(ReadBody(obj + 3, object), obj + 3);
    objects_.push_back(object);
  }
  pool_ = nullptr;
}

}  // namespace veltrane::pdf
