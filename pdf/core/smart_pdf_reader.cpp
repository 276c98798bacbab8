/*
 * Reads a PDF's cross-reference data and single objects straight from the file. Read finds the
 * header, locates startxref and follows the /Prev chain through classic tables and cross-reference
 * streams, filling entries_ and trailers_. Report keeps the first entry recorded per number, and
 * sections are read newest first, so the newest entry wins. offsets_ holds every in-use object
 * offset plus every section offset, sorted, which lets ParseExtent bound an object by the next
 * known offset. Fetch then parses objects on demand, either at a file offset or out of a cached,
 * decoded object stream. Every offset counts from base_, the position of the header.
 */
#include "pdf/core/smart_pdf_reader.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "pdf/core/parser.h"

namespace veltrane::pdf {
namespace {

constexpr int kMaxObjectNumber = 10'000'000;  // beyond any real file; guards the entry table
// Caps how many /Prev links ReadSection follows.
constexpr int kMaxChainLength = 1000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the run of digits at `pos`; -1 when there is none.
int64_t DigitsAt(std::string_view text, size_t& pos) {
  if (pos >= text.size() || !IsDigit(text[pos])) return -1;
  int64_t value = 0;
  while (pos < text.size() && IsDigit(text[pos])) {
    // Past 2^50, further digits are consumed but no longer added, so an overlong run cannot
    // overflow the int64.
    if (value < (int64_t{1} << 50)) value = value * 10 + (text[pos] - '0');
    ++pos;
  }
  return value;
}

// Reads every digit in text and skips any other character, so " 12 3" gives 123; meant for
// fixed-width fields padded with zeros or spaces.
int64_t FixedNumber(std::string_view text) {
  int64_t value = 0;
  for (char c : text) {
    if (IsDigit(c)) value = value * 10 + (c - '0');
  }
  return value;
}

bool IsNumber(const TPDFObject* o) { return o && o->Kind() == ObjectKind::Numeric; }

}  // namespace

TSmartPDFReader::~TSmartPDFReader() { Close(); }

bool TSmartPDFReader::Open() {
  // Calling Open again keeps the file that is already open.
  if (file_) return true;
  file_ = std::fopen(path_.c_str(), "rb");
  if (!file_) return false;
  // size_ is the whole file length here; Read later subtracts the header offset.
  if (std::fseek(file_, 0, SEEK_END) == 0) size_ = std::ftell(file_);
  if (size_ < 0) size_ = 0;
  return true;
}

void TSmartPDFReader::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

std::string TSmartPDFReader::ReadAt(int64_t offset, size_t size) {
  std::string out;
  if (!file_ && !Open()) return out;
  if (offset < 0) offset = 0;
  // Reads are clipped to size_, so a request past the end returns fewer bytes or nothing; for
  // example, with size_ 1000, offset 990 and size 64, ten bytes are read.
  if (offset >= size_) return out;
  size = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(size), size_ - offset));
  out.resize(size);
  // base_ turns header-relative offsets into file positions.
  if (std::fseek(file_, offset + base_, SEEK_SET) != 0) return {};
  // A short read shrinks the result to what fread returned.
  out.resize(std::fread(out.data(), 1, size, file_));
  return out;
}

void TSmartPDFReader::Read() {
  // Undoes any earlier header shift, so the header search starts at the true beginning of the
  // file.
  size_ += base_;
  base_ = 0;
  const std::string head = ReadAt(0, 1024);
  // The header must lie in the first 1024 bytes; a "%!PS-Adobe-" prefix is also accepted when
  // "PDF-" follows within its first 40 bytes.
  size_t at = head.find("%PDF-");
  size_t version_at = std::string::npos;
  if (at != std::string::npos) {
    version_at = at + 5;
  } else if ((at = head.find("%!PS-Adobe-")) != std::string::npos) {
    // The search starts at index 11 of the substring, just past "%!PS-Adobe-" itself.
    const size_t pdf = head.substr(at, 40).find("PDF-", 11);
    if (pdf != std::string::npos) version_at = at + pdf + 4;
  }
  if (version_at != std::string::npos) {
    size_t end = version_at;
    while (end < head.size() && (IsDigit(head[end]) || head[end] == '.')) ++end;
    version_ = head.substr(version_at, end - version_at);
  }
  // A header not followed by a digit is rejected.
  if (version_.empty() || !IsDigit(version_[0])) {
    error_ = kNoHeader;
    return;
  }
  // Text before the header (a mail or spool prefix) is not part of the PDF.
  base_ = static_cast<int64_t>(at);
  // From here on, size_ and every offset count from the header; for example, a 100-byte prefix in
  // a 5000-byte file gives base_ 100 and size_ 4900.
  size_ -= base_;
  const int64_t start = FindStartXRef();
  // An offset of 0 counts as not found, since no section can start at the header.
  if (start <= 0 || !ReadSection(start, 0)) {
    error_ = kBadCrossReferences;
    return;
  }
  // Entry 0 is skipped; highest_ ends as the largest number with an in-use or compressed entry.
  for (size_t n = 1; n < entries_.size(); ++n) {
    const Entry& e = entries_[n];
    if (e.kind == 'n' || e.kind == 'c') highest_ = static_cast<int>(n);
    // Only in-use entries have file offsets; compressed objects live inside object streams.
    if (e.kind == 'n') offsets_.push_back(e.field2);
  }
  // Sorted so ParseExtent can binary-search the next offset.
  std::sort(offsets_.begin(), offsets_.end());
}

// When %%EOF lies in the last 1024 bytes, the result is the digit run that ends just before it,
// trailing whitespace skipped; otherwise it is the digits after the last "startxref". A result of
// 0 means not found.
int64_t TSmartPDFReader::FindStartXRef() {
  const int64_t tail_at = std::max<int64_t>(0, size_ - 1024);
  const std::string tail = ReadAt(tail_at, 1024);
  const size_t eof = tail.rfind("%%EOF");
  if (eof != std::string::npos) {
    const int64_t end = tail_at + static_cast<int64_t>(eof);
    // Up to 5000 bytes before %%EOF are read to reach the number that precedes it.
    const int64_t from = std::max<int64_t>(0, end - 5000);
    const std::string window = ReadAt(from, static_cast<size_t>(end - from));
    size_t pos = window.size();
    while (pos > 0 && IsPdfWhitespace(static_cast<unsigned char>(window[pos - 1]))) --pos;
    size_t digits = pos;
    while (digits > 0 && IsDigit(window[digits - 1])) --digits;
    // With no digits directly before %%EOF, 0 is returned and the "startxref" search below is not
    // tried.
    if (digits == pos) return 0;
    return FixedNumber(std::string_view(window).substr(digits, pos - digits));
  }
  size_t at = tail.rfind("startxref");
  if (at == std::string::npos) return 0;
  at += 9;
  while (at < tail.size() && IsPdfWhitespace(static_cast<unsigned char>(tail[at]))) ++at;
  const int64_t value = DigitsAt(tail, at);
  return value < 0 ? 0 : value;
}

bool TSmartPDFReader::ReadSection(int64_t offset, int depth) {
  // A /Prev chain that comes back to a section already read ends there.
  if (depth > kMaxChainLength ||
      std::find(visited_sections_.begin(), visited_sections_.end(), offset) != visited_sections_.end()) {
    return false;
  }
  // The offset is recorded before the section is read, so a later /Prev that points here stops the
  // walk.
  visited_sections_.push_back(offset);
  // The window starts 10 bytes early so a keyword at or slightly before the offset is still found.
  const int64_t window_at = std::max<int64_t>(0, offset - 10);
  const std::string window = ReadAt(window_at, 1024);
  size_t xref = window.find("xref");
  // "xref" preceded by "t" is part of "startxref", not a table keyword.
  if (xref != std::string::npos && xref > 0 && window[xref - 1] == 't') xref = std::string::npos;
  const size_t obj = window.find(" obj");
  bool ok;
  // Only " obj" found means a cross-reference stream, parsed from just after "obj"; when both are
  // found, whichever comes first decides.
  if (xref == std::string::npos && obj != std::string::npos) {
    ok = ReadStreamSection(window_at + static_cast<int64_t>(obj) + 4);
  } else if (xref != std::string::npos && (obj == std::string::npos || xref < obj)) {
    ok = ReadClassicTable(window_at + static_cast<int64_t>(xref) + 4);
  } else {
    return false;
  }
  if (!ok) return false;
  // Section offsets join offsets_ so an object placed just before a section ends there.
  offsets_.push_back(offset);
  // The newest trailer was just stored; follow its /Prev.
  TPDFStructure pool;
  size_t pos = 0;
  // trailers_.back() is this section's trailer, just pushed by TakeTrailer.
  TPDFObject* trailer = ParseObjectAt(pool, trailers_.back(), pos);
  double prev = 0;
  // A /Prev below 1 ends the chain, and a failure anywhere further down fails the whole read.
  if (trailer && trailer->AsDictionary() && trailer->AsDictionary()->GetNumber("Prev", prev) && prev >= 1) {
    return ReadSection(static_cast<int64_t>(prev), depth + 1);
  }
  return true;
}

void TSmartPDFReader::Report(int64_t number, char kind, int64_t field2, int64_t field3) {
  // Numbers outside 0..kMaxObjectNumber are dropped, which bounds how far entries_ can grow.
  if (number < 0 || number > kMaxObjectNumber) return;
  if (static_cast<size_t>(number) >= entries_.size()) entries_.resize(static_cast<size_t>(number) + 1);
  Entry& e = entries_[static_cast<size_t>(number)];
  if (e.kind != 0) return;  // the newest section's entry wins, free ones included
  e.kind = kind;
  e.field2 = field2;
  e.field3 = static_cast<int32_t>(field3);
}

// Walks subsections, each a "first count" line followed by entries, until the "trailer" keyword,
// then parses the trailer dictionary after it.
bool TSmartPDFReader::ReadClassicTable(int64_t at) {
  int64_t pos = at;
  for (;;) {
    const std::string probe = ReadAt(pos, 20);
    if (probe.empty()) return false;
    // The loop ends once "trailer" appears within the next 20 bytes.
    if (probe.find("trailer") != std::string::npos) break;
    const std::string head = ReadAt(pos, 64);
    size_t p = 0;
    while (p < head.size() && !IsDigit(head[p])) ++p;
    const int64_t first = DigitsAt(head, p);
    while (p < head.size() && head[p] == ' ') ++p;
    const int64_t count = DigitsAt(head, p);
    // A subsection line with no first number, or with a count of 0, ends the loop.
    if (first < 0 || count <= 0) break;
    while (p < head.size() && IsPdfWhitespace(static_cast<unsigned char>(head[p]))) ++p;
    pos += static_cast<int64_t>(p);
    // Entries are 20 bytes in the standard form, 19 or 21 in common variants.
    const int64_t wanted = std::min<int64_t>(count * 20, size_ - pos + 1);
    const std::string table = ReadAt(pos, static_cast<size_t>(std::max<int64_t>(wanted, 0))) + "trailer";
    size_t e = 0;
    // Each entry takes 18 significant bytes (10-digit offset, space, 5-digit generation, space,
    // kind), then any CR, LF or space is skipped; "0000001234 00000 n\r\n" gives offset 1234,
    // generation 0, kind 'n'.
    for (int64_t i = 0; i < count && e + 18 <= table.size(); ++i) {
      const std::string_view entry(table.data() + e, 18);
      Report(first + i, entry[17], FixedNumber(entry.substr(0, 10)), FixedNumber(entry.substr(11, 5)));
      e += 18;
      while (e < table.size() && (table[e] == '\r' || table[e] == '\n' || table[e] == ' ')) ++e;
    }
    // pos moves past exactly the bytes the entries consumed, ready for the next subsection line.
    pos += static_cast<int64_t>(e);
  }
  const std::string tail = ReadAt(pos, 2048);
  const size_t trailer_at = tail.find("trailer");
  if (trailer_at == std::string::npos) return false;
  const size_t open = tail.find("<<", trailer_at);
  // Both "<<" and ">>" must appear within 2048 bytes after the table.
  if (open == std::string::npos || tail.find(">>", open) == std::string::npos) return false;
  TPDFStructure pool;
  size_t p = open;
  TPDFObject* trailer = ParseObjectAt(pool, tail, p);
  return trailer && trailer->AsDictionary() && TakeTrailer(trailer->AsDictionary());
}

// Parses a cross-reference stream whose dictionary starts at `at` and must fit in a 20480-byte
// window; the stream data is read separately by /Length.
bool TSmartPDFReader::ReadStreamSection(int64_t at) {
  const std::string window = ReadAt(at, 20480);
  TPDFStructure pool;
  size_t pos = 0;
  TPDFObject* parsed = ParseObjectAt(pool, window, pos);
  TPDFDictionary* dict = parsed ? parsed->AsDictionary() : nullptr;
  double size = 0;
  if (!dict || dict->GetText("Type") != "XRef" || !dict->GetNumber("Size", size)) return false;
  std::vector<int64_t> index;
  if (TPDFArray* ranges = dict->GetArray("Index")) {
    // /Index holds (first number, count) pairs; an odd trailing element is ignored and non-numeric
    // items become 0. Without /Index the single range is 0 to /Size.
    for (int i = 0; i + 1 < ranges->Count(); i += 2) {
      auto* a = ranges->Get(i);
      auto* b = ranges->Get(i + 1);
      index.push_back(IsNumber(a) ? static_cast<int64_t>(a->AsNumeric()->Value) : 0);
      index.push_back(IsNumber(b) ? static_cast<int64_t>(b->AsNumeric()->Value) : 0);
    }
  } else {
    index = {0, static_cast<int64_t>(size)};
  }
  TPDFArray* widths = dict->GetArray("W");
  // /W needs at least three widths, each 0 to 8 bytes, so every field fits in an int64.
  if (!widths || widths->Count() <= 2) return false;
  int w[3];
  for (int i = 0; i < 3; ++i) {
    auto* item = widths->Get(i);
    w[i] = IsNumber(item) ? static_cast<int>(item->AsNumeric()->Value) : 0;
    if (w[i] < 0 || w[i] > 8) return false;
  }
  size_t data_at = window.find("stream", pos);
  if (data_at == std::string::npos) return false;
  data_at += 6;
  // The data starts after "stream" and an optional CR, then an optional LF.
  if (data_at < window.size() && window[data_at] == '\r') ++data_at;
  if (data_at < window.size() && window[data_at] == '\n') ++data_at;
  TPDFObject* length = dict->GetValue("Length");
  std::string raw;
  // The data is read from the file by /Length, not from the window, so it may be longer than 20480
  // bytes; a missing or indirect /Length leaves it empty.
  if (IsNumber(length) && length->AsNumeric()->Value > 0) {
    raw = ReadAt(at + static_cast<int64_t>(data_at), static_cast<size_t>(length->AsNumeric()->Value));
  }
  // Wrapping the bytes in a stream with the section's dictionary lets Decoded apply its filters.
  TPDFStream* stream = pool.NewStream(std::move(raw));
  stream->Dict()->CopyEntries(dict);
  stream->Dict()->SetValue("Length", pool.NewNumeric(static_cast<double>(stream->Data.size())));
  const std::string data = stream->Decoded();
  const size_t row = static_cast<size_t>(w[0] + w[1] + w[2]);
  size_t p = 0;
  // Reads a big-endian field of `width` bytes and advances p; width 0 gives 0, and bytes 01 02 at
  // width 2 give 258.
  auto field = [&](int width) {
    int64_t v = 0;
    for (int i = 0; i < width; ++i) v = (v << 8) | static_cast<unsigned char>(data[p++]);
    return v;
  };
  for (size_t r = 0; r + 1 < index.size(); r += 2) {
    // Rows stop at the end of the decoded data even when the range claims more.
    for (int64_t i = 0; i < index[r + 1] && row > 0 && p + row <= data.size(); ++i) {
      // A type width of 0 makes every row type 1, in use.
      const int64_t type = w[0] == 0 ? 1 : field(w[0]);
      const int64_t f2 = field(w[1]);
      int64_t f3 = field(w[2]);
      const int64_t number = index[r] + i;
      if (type == 0) Report(number, 'f', f2, f3);
      else if (type == 1) Report(number, 'n', f2, w[2] == 0 ? 0 : f3);
      else if (type == 2) Report(number, 'c', f2, f3);
      else Report(number, ' ', 0, 0);
    }
  }
  return TakeTrailer(dict);
}

bool TSmartPDFReader::TakeTrailer(TPDFDictionary* trailer) {
  // The keys of a cross-reference stream and the chain's links are not
  // trailer keys of the file we write.
  for (const char* key : {"Type", "W", "Index", "Length", "Filter", "XRefStm"}) trailer->Unlink(key);
  // The trailer is kept as text, because the dictionary belongs to a pool that dies when the
  // caller returns.
  std::string text;
  trailer->AppendPDF(text);
  // /Prev is kept here (the chain walk needs it) and dropped by the merge.
  trailers_.push_back(std::move(text));
  return true;
}

const TSmartPDFReader::Entry* TSmartPDFReader::EntryFor(int number) const {
  // Object 0, numbers beyond the table, and free or unknown kinds all give nullptr.
  if (number <= 0 || static_cast<size_t>(number) >= entries_.size()) return nullptr;
  const Entry& e = entries_[static_cast<size_t>(number)];
  return e.kind == 'n' || e.kind == 'c' ? &e : nullptr;
}

int TSmartPDFReader::GenerationOf(int number) const {
  const Entry* e = EntryFor(number);
  // Compressed objects and negative table generations both give 0.
  return e && e->kind == 'n' ? std::max(0, e->field3) : 0;
}

TPDFObject* TSmartPDFReader::Fetch(int number, TPDFStructure& pool) {
  const Entry* e = EntryFor(number);
  if (!e) return nullptr;
  if (e->kind == 'c') return FetchCompressed(number, *e, pool);
  return ParseExtent(e->field2, number, pool);
}

// Parses the object at `offset`, reading up to the next known offset or to the file end; with
// offsets_ {15, 90, 400}, offset 90 reads 310 bytes.
TPDFObject* TSmartPDFReader::ParseExtent(int64_t offset, int number, TPDFStructure& pool) {
  if (offset <= 0 || offset >= size_) return nullptr;
  auto next = std::upper_bound(offsets_.begin(), offsets_.end(), offset);
  const int64_t end = next == offsets_.end() ? size_ : *next;
  const std::string text = ReadAt(offset, static_cast<size_t>(end - offset));
  // The body starts right after the first "obj" in that span.
  const size_t obj = text.find("obj");
  if (obj == std::string::npos) return nullptr;
  size_t pos = obj + 3;
  TPDFObject* object = ParseObjectAt(pool, text, pos);
  if (!object) return nullptr;
  TPDFDictionary* dict = object->AsDictionary();
  if (!dict) return object;
  size_t data_at = text.find("stream", pos);
  if (data_at == std::string::npos || text.find("endstream", data_at) == std::string::npos) return object;
  data_at += 6;
  while (data_at < text.size() && text[data_at] == ' ') ++data_at;
  if (data_at >= text.size()) return object;
  if (text[data_at] == '\r') {
    ++data_at;
    if (data_at < text.size() && text[data_at] == '\n') ++data_at;
  } else if (text[data_at] == '\n') {
    ++data_at;
  } else {
    return object;
  }
  TPDFObject* length = dict->GetValue("Length");
  // A length kept in another object; a chain of such streams is not followed far.
  if (length && length->AsIndRef() && length->AsIndRef()->RefNumber != number && fetch_depth_ < 8) {
    // fetch_depth_ limits nested indirect /Length lookups to 8; a /Length that refers to the
    // stream's own number is not followed.
    ++fetch_depth_;
    length = Fetch(length->AsIndRef()->RefNumber, pool);
    --fetch_depth_;
  }
  // A /Length that is not a number, or is negative, returns the dictionary without data.
  if (!IsNumber(length) || length->AsNumeric()->Value < 0) return object;
  // The length is clipped to what the span holds.
  const size_t count = std::min(static_cast<size_t>(length->AsNumeric()->Value), text.size() - data_at);
  TPDFStream* stream = pool.NewStream(text.substr(data_at, count));
  stream->Dict()->CopyEntries(dict);
  stream->Dict()->SetValue("Length", pool.NewNumeric(static_cast<double>(count)));
  return stream;
}

// Each object stream is parsed once and kept in object_streams_, which holds at most four; when
// full, the one with the lowest number is dropped.
TPDFObject* TSmartPDFReader::FetchCompressed(int number, const Entry& entry, TPDFStructure& pool) {
  const int stream_number = static_cast<int>(entry.field2);
  auto found = object_streams_.find(stream_number);
  std::shared_ptr<ObjectStream> objstm;
  if (found != object_streams_.end()) {
    objstm = found->second;
  } else {
    const Entry* holder = EntryFor(stream_number);
    if (!holder || holder->kind != 'n') return nullptr;
    TPDFStructure scratch;
    // The container is parsed into a scratch pool; only its decoded bytes and the offset table are
    // kept.
    TPDFObject* object = ParseExtent(holder->field2, stream_number, scratch);
    TPDFStream* stream = object ? object->AsStream() : nullptr;
    if (!stream || stream->Dict()->GetText("Type") != "ObjStm") return nullptr;
    const int64_t first = stream->Dict()->GetInteger("First", 0);
    const int64_t n = stream->Dict()->GetInteger("N", 0);
    if (first <= 0 || n <= 0) return nullptr;
    objstm = std::make_shared<ObjectStream>();
    objstm->data = stream->Decoded();
    objstm->first = first;
    // The header of N "number offset" pairs before /First is wrapped in brackets so it parses as
    // one array.
    const std::string header = "[ " + objstm->data.substr(0, static_cast<size_t>(std::min<int64_t>(first, static_cast<int64_t>(objstm->data.size())))) + " ]";
    size_t pos = 0;
    TPDFObject* pairs = ParseObjectAt(scratch, header, pos);
    TPDFArray* array = pairs ? pairs->AsArray() : nullptr;
    // Fewer than 2N numbers means the header is short.
    if (!array || array->Count() < 2 * n) return nullptr;
    for (int i = 0; i + 1 < array->Count(); i += 2) {
      auto* a = array->Get(i);
      auto* b = array->Get(i + 1);
      // The table stops at the first pair that is not two numbers.
      if (!IsNumber(a) || !IsNumber(b)) break;
      objstm->items.emplace_back(static_cast<int>(a->AsNumeric()->Value), static_cast<int64_t>(b->AsNumeric()->Value));
    }
    // Sources list their objects stream by stream; a few decoded streams suffice.
    if (object_streams_.size() >= 4) object_streams_.erase(object_streams_.begin());
    object_streams_[stream_number] = objstm;
  }
  const size_t i = static_cast<size_t>(entry.field3);
  // The entry's index must name this very object; a mismatch gives nullptr.
  if (i >= objstm->items.size() || objstm->items[i].first != number) return nullptr;
  const int64_t begin = objstm->first + objstm->items[i].second;
  // An object's text runs to the next object's offset, or to the end of the decoded data for the
  // last object.
  const int64_t end = i + 1 < objstm->items.size() ? objstm->first + objstm->items[i + 1].second
                                                   : static_cast<int64_t>(objstm->data.size());
  if (begin < 0 || begin > end || end > static_cast<int64_t>(objstm->data.size())) return nullptr;
  std::string_view text(objstm->data.data() + begin, static_cast<size_t>(end - begin));
  size_t pos = 0;
  return ParseObjectAt(pool, text, pos);
}

// status_ becomes 1 when any trailer in the chain has an /Encrypt entry; the text search lets
// trailers without "/Encrypt" skip parsing.
TSmartPDFInfo::TSmartPDFInfo(const TSmartPDFReader& reader) {
  for (const std::string& trailer : reader.trailers()) {
    if (trailer.find("/Encrypt") != std::string::npos) {
      TPDFStructure pool;
      size_t pos = 0;
      TPDFObject* dict = ParseObjectAt(pool, trailer, pos);
      if (dict && dict->AsDictionary() && dict->AsDictionary()->GetValue("Encrypt")) {
        status_ = 1;
        return;
      }
    }
  }
}

}  // namespace veltrane::pdf
