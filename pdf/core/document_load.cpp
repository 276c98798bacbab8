// Loading: the file image, the header, the cross-reference walk, the object table and the lazy
// parsing of objects (also out of object streams). A file whose cross-reference data cannot be
// used is repaired (document_repair.cpp).
#include <algorithm>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <unordered_map>

#include "pdf/core/document.h"
#include "pdf/core/parser.h"
#include "pdf/core/xref_reader.h"

namespace veltrane::pdf {

namespace {

constexpr std::size_t kReadChunk = 33554432;  // 32 MiB
constexpr int kMaxLoadDepth = 64;             // nested loads (stream /Length, object streams)

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads "N G obj" at the start of an object text the way the object table checks it.
// Returns the position after "obj", or npos when the numbers or the keyword do not match.
std::size_t MatchObjectHeader(std::string_view text, std::int32_t number, std::int32_t generation) {
  std::size_t p = 0;
  // Skips every character that is neither a digit nor '.', so leading junk is passed over. A '.'
  // stops the skip, no digits follow, and the call fails.
  auto readNumber = [&](std::int64_t& value) {
    while (p < text.size() && !IsDigit(text[p]) && text[p] != '.') ++p;
    value = 0;
    std::size_t start = p;
    while (p < text.size() && IsDigit(text[p])) {
      // Digits past 2^40 are consumed but no longer accumulated, so the value cannot overflow, and
      // it can never equal an int32 number.
      if (value < (std::int64_t{1} << 40)) value = value * 10 + (text[p] - '0');
      ++p;
    }
    return p > start;
  };
  std::int64_t n = 0, g = 0;
  if (!readNumber(n) || !readNumber(g)) return std::string_view::npos;
  while (p < text.size() && IsPdfWhitespace(static_cast<unsigned char>(text[p]))) ++p;
  if (p + 3 > text.size()) return std::string_view::npos;
  auto lower = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); };
  if (lower(text[p]) != 'o' || lower(text[p + 1]) != 'b' || lower(text[p + 2]) != 'j') return std::string_view::npos;
  if (n != number || g != generation) return std::string_view::npos;
  return p + 3;
}

// Accepts digits with at most one dot, such as "1.7", "17", ".5" or "1.". It rejects an empty
// text, a lone "." and any other character.
bool ValidVersionText(std::string_view text) {
  if (text.empty()) return false;
  int dots = 0;
  for (char c : text) {
    if (c == '.') {
      if (++dots > 1) return false;
    } else if (!IsDigit(c)) {
      return false;
    }
  }
  return text != ".";
}

// One usable cross-reference entry. Offset and generation are set for an 'n' entry; compressed,
// stream and index are set for a 'c' entry, which keeps generation 0.
struct CollectedEntry {
  std::int32_t number = 0;
  std::int32_t generation = 0;
  std::size_t offset = 0;
  bool compressed = false;
  std::int32_t stream = 0;
  std::int32_t index = 0;
};

}  // namespace

// Reads the whole file into memory and hands it to LoadFromMemory. Every failure path clears the
// document before reporting an IO error.
bool TPDFDocument::LoadFromFile(const std::string& path) {
  struct stat info {};
  // Tested before fopen so a folder gets its own message instead of a later open or read error.
  if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    Clear();
    return Fail(TPDFErrorKind::IO, "is a folder, not a PDF file");
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    Clear();
    return Fail(TPDFErrorKind::IO, std::string("cannot open: ") + std::strerror(errno));
  }
  // One read of the whole file when its size is known; chunks of at most 32 MiB otherwise.
  std::string bytes;
  std::size_t expected = 0;
  // When seeking or ftell fails, or the size is 0, expected stays 0 and the file is read in 32 MiB
  // chunks until a short read.
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const long size = std::ftell(file);
    if (size > 0) expected = static_cast<std::size_t>(size);
    std::fseek(file, 0, SEEK_SET);
  }
  for (;;) {
    const std::size_t before = bytes.size();
    // Asking for one byte more than the expected remainder lets a single short read end the loop.
    // Example: expected 1000, so want is 1001, got is 1000 and the loop stops. If the file grew,
    // got equals want and the later reads go on in whole chunks.
    const std::size_t want = expected > before ? std::min(expected - before + 1, kReadChunk) : kReadChunk;
    bytes.resize(before + want);
    const std::size_t got = std::fread(bytes.data() + before, 1, want, file);
    // Trims the buffer back to the bytes actually read before checking for an error.
    bytes.resize(before + got);
    if (got < want) {
      if (std::ferror(file)) {
        // errno is saved before fclose, which could change it.
        const int code = errno;
        std::fclose(file);
        Clear();
        return Fail(TPDFErrorKind::IO, std::string("cannot read: ") + std::strerror(code));
      }
      break;
    }
  }
  std::fclose(file);
  return LoadFromMemory(std::move(bytes));
}

// Reads the stream to its end. Only badbit counts as a failure; the eof and fail bits set by
// reaching the end are normal.
bool TPDFDocument::LoadFromStream(std::istream& in) {
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    const int code = errno;
    Clear();
    return Fail(TPDFErrorKind::IO, std::string("cannot read: ") + std::strerror(code));
  }
  return LoadFromMemory(std::move(bytes));
}

// Resets the warnings and the last error, takes ownership of the bytes as the file image, and runs
// LoadImage.
bool TPDFDocument::LoadFromMemory(std::string bytes) {
  Clear();
  warnings_.clear();
  suppressedWarnings_ = 0;
  lastError_ = TPDFErrorKind::None;
  lastErrorText_.clear();
  image_ = std::move(bytes);
  bool ok = false;
  // Allocation failures and other standard exceptions from parsing are turned into an Internal
  // error instead of escaping to the caller.
  try {
    ok = LoadImage();
  } catch (const std::bad_alloc&) {
    ok = Fail(TPDFErrorKind::Internal, "out of memory");
  } catch (const std::exception& e) {
    ok = Fail(TPDFErrorKind::Internal, e.what());
  }
  if (!ok) {
    // The error is saved across Clear and put back afterwards, so a failed load leaves an empty
    // document that still reports why it failed.
    const TPDFErrorKind kind = lastError_;
    const std::string text = lastErrorText_;
    Clear();
    lastError_ = kind;
    lastErrorText_ = text;
  }
  return ok;
}

// Searches only the first 1024 bytes. It takes either "%PDF-" or a PostScript "%!PS-Adobe-" line
// with "PDF-" within the next 20 bytes, and stores the run of digits and dots after it in
// version_. It returns where the marker starts, or 0 when none is found; an empty version_ tells
// that case apart from a header at byte 0.
std::size_t TPDFDocument::ReadHeaderVersion() {
  std::string_view head = std::string_view(image_).substr(0, 1024);
  std::size_t start = head.find("%PDF-");
  std::size_t p = start;
  if (p != std::string_view::npos) {
    p += 5;
  } else {
    start = head.find("%!PS-Adobe-");
    if (start == std::string_view::npos) return 0;
    std::size_t pdf = head.substr(start + 11, 20).find("PDF-");
    if (pdf == std::string_view::npos) return 0;
    // Example: for "%!PS-Adobe-3.0 PDF-1.4", "PDF-" is found 4 bytes into the tail, so p = 11 + 4
    // + 4 = 19, the position of "1.4".
    p = start + 11 + pdf + 4;
  }
  std::size_t end = p;
  while (end < head.size() && (IsDigit(head[end]) || head[end] == '.')) ++end;
  version_ = std::string(head.substr(p, end - p));
  return start;
}

// Steps in order: header check, object table (or repair), the security hook, the page tree, a
// second repair if the pages cannot be reached, the linearization check, and, for repaired files,
// loading every object.
bool TPDFDocument::LoadImage() {
  version_.clear();
  repaired_ = false;
  const std::size_t header = ReadHeaderVersion();
  // version_ was cleared above, so a missing header, or one without digits after it, fails here.
  if (!ValidVersionText(version_)) return Fail(TPDFErrorKind::Damaged, "not a PDF file (no %PDF- header)");
  // Offsets count from the header: whatever comes before it (a mail or spool prefix) is not PDF.
  if (header > 0) image_.erase(0, header);

  // The second pass, a scan of the whole file, is taken only when the first one fails.
  const std::string damage = ReadObjectTable();
  // ReadObjectTable returns an empty text on success. Otherwise its text is the damage description
  // handed to Repair.
  if (!damage.empty() && !Repair(damage)) return false;
  if (security_) security_->AfterLoad();
  // Object streams found by the scan are added only after a repair.
  if (repaired_) AddScannedObjectStreams();
  RebuildPageTree();
  // A file whose objects can be read must lead to its pages; one still locked is read later.
  if (CannotChangeReason().empty()) {
    std::string missing = MissingPagesReason();
    // The pages are still missing after a repair, so no further repair is tried.
    if (!missing.empty() && repaired_) {
      return Fail(TPDFErrorKind::Damaged, missing + " after repairing the file (" + damage_ + ")");
    }
    // Cross-references that read cleanly but lead to no catalog or page tree get one repair,
    // followed by the same security, object stream and page tree steps. The pages are checked once
    // more.
    if (!missing.empty()) {
      if (!Repair(missing)) return Fail(TPDFErrorKind::Damaged, missing);
      if (security_) security_->AfterLoad();
      AddScannedObjectStreams();
      RebuildPageTree();
      missing = MissingPagesReason();
      if (!missing.empty()) return Fail(TPDFErrorKind::Damaged, missing);
    }
  }
  // Runs after the table and any repair are final, because it resolves the object named in the
  // header.
  CheckLinearized();
  // A repaired file is written from its objects, never from extents the scan guessed.
  if (repaired_ && CannotChangeReason().empty()) LoadAllObjects();
  return true;
}

// Returns an empty text when both the catalog and the page tree root exist; otherwise it returns
// the first thing found missing.
std::string TPDFDocument::MissingPagesReason() {
  if (trailer_->GetDictionary("Root") == nullptr) return "no document catalog (/Root)";
  if (pageTree_->Root() == nullptr) return "no page tree (/Pages)";
  return {};
}

// Walks the cross-reference chain from startxref, collecting entries and the trailer through
// callbacks. It rejects the whole table if any in-use entry's offset does not hold "N G obj".
// Otherwise it builds one TPDFIndObj per entry, with a byte extent for uncompressed ones. It
// returns an empty text on success or a reason meant for Repair.
std::string TPDFDocument::ReadObjectTable() {
  // Cross-references: the first report of an object number wins (the newest section is read first).
  std::vector<CollectedEntry> collected;
  std::unordered_map<std::int64_t, bool> seen;
  bool haveTrailer = false;
  TPDFXRefReader reader(image_);
  reader.OnEntry = [&](std::int64_t number, std::int64_t second, char kind, std::int64_t third) {
    // Free entries are dropped before being marked as seen, so a free entry in a newer section
    // does not hide an in-use entry for that number in an older one.
    if (kind != 'n' && kind != 'c') return;
    // The number is marked as seen before the range checks below, so an entry rejected there still
    // hides older entries for that number.
    if (!seen.emplace(number, true).second) return;
    if (number <= 0 || number > std::numeric_limits<std::int32_t>::max()) return;
    CollectedEntry e;
    e.number = static_cast<std::int32_t>(number);
    if (kind == 'n') {
      // In an 'n' entry the second value is a byte offset, which must lie inside the image and
      // cannot be 0, and the third is a generation from 0 to 65535.
      if (second <= 0 || static_cast<std::uint64_t>(second) >= image_.size() || third < 0 || third > 65535) return;
      e.offset = static_cast<std::size_t>(second);
      e.generation = static_cast<std::int32_t>(third);
    } else {
      // In a 'c' entry the second value is the object stream's number and the third is the
      // object's index inside that stream.
      if (second <= 0 || second > std::numeric_limits<std::int32_t>::max() || third < 0 || third > std::numeric_limits<std::int32_t>::max()) return;
      e.compressed = true;
      e.stream = static_cast<std::int32_t>(second);
      e.index = static_cast<std::int32_t>(third);
    }
    collected.push_back(e);
  };
  reader.OnTrailer = [&](const std::string& text) {
    if (haveTrailer) {
      // An update whose trailer leaves out the catalog or the information keeps the older ones.
      if (trailer_->GetValue("Root") != nullptr && trailer_->GetValue("Info") != nullptr) return;
      TPDFObject* older = pool_->ParseObject(text);
      if (older == nullptr || older->AsDictionary() == nullptr) return;
      for (const char* key : {"Root", "Info"}) {
        TPDFObject* value = older->AsDictionary()->GetValue(key);
        // The value is serialized and parsed again, so the trailer owns its own copy rather than
        // sharing the older dictionary's object.
        if (trailer_->GetValue(key) == nullptr && value != nullptr) trailer_->SetValue(key, pool_->ParseObject(value->ToPDF()));
      }
      return;
    }
    TPDFObject* parsed = pool_->ParseObject(text);
    if (parsed == nullptr || parsed->AsDictionary() == nullptr) return;
    haveTrailer = true;
    trailer_ = parsed->AsDictionary();
    // These keys describe the cross-reference section or stream itself, not the document, so they
    // are removed from the kept trailer.
    for (const char* key : {"Prev", "Type", "W", "Index", "Length", "Filter"}) trailer_->Delete(key);
  };
  // Section offsets are saved so object extents stop at a following cross-reference section.
  reader.OnSection = [&](std::size_t offset) { sectionOffsets_.push_back(offset); };
  // FindStartXRef reports 0 when there is no startxref, which is why offset 0 counts as missing.
  const std::size_t start = reader.FindStartXRef();
  if (start == 0) return "no startxref offset found";
  if (start >= image_.size()) {
    return "startxref names offset " + std::to_string(start) + ", past the end of the file (" +
           std::to_string(image_.size()) + " bytes)";
  }
  if (!reader.ReadSection(start)) return reader.Error();
  if (!haveTrailer) return "no trailer dictionary";
  hybrid_ = reader.Hybrid;

  // Object table: check every entry's "N G obj" and give it the extent up to the next offset.
  std::vector<std::size_t> bounds(sectionOffsets_.begin(), sectionOffsets_.end());
  std::vector<CollectedEntry> kept;
  kept.reserve(collected.size());
  std::string misplaced;
  std::size_t misplacedCount = 0;
  for (const CollectedEntry& e : collected) {
    if (e.compressed) {
      kept.push_back(e);
      continue;
    }
    // The offset was checked against the image size, so this substr cannot throw.
    std::string_view head = std::string_view(image_).substr(e.offset, 512);
    if (MatchObjectHeader(head, e.number, e.generation) == std::string_view::npos) {
      // Only the first misplaced object is described; the rest are counted and added as a total.
      if (misplacedCount++ == 0) {
        misplaced = "object " + std::to_string(e.number) + " " + std::to_string(e.generation) +
                    " is not at offset " + std::to_string(e.offset) + ", where the cross-reference table puts it";
      }
      continue;
    }
    kept.push_back(e);
    bounds.push_back(e.offset);
  }
  if (misplacedCount > 1) misplaced += " (nor are " + std::to_string(misplacedCount - 1) + " more)";
  // A single misplaced entry rejects the whole table, so the file goes to Repair instead of being
  // loaded with holes.
  if (!misplaced.empty()) return misplaced;
  std::sort(bounds.begin(), bounds.end());
  bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
  // Compressed entries keep offset 0 and sort first. Within one offset, entries are ordered by
  // number.
  std::sort(kept.begin(), kept.end(), [](const CollectedEntry& a, const CollectedEntry& b) {
    return a.offset != b.offset ? a.offset < b.offset : a.number < b.number;
  });
  objects_.reserve(kept.size());
  byKey_.reserve(kept.size() * 2);
  for (const CollectedEntry& e : kept) {
    auto entry = std::make_unique<TPDFIndObj>();
    entry->Document = this;
    entry->Number = e.number;
    entry->Generation = e.generation;
    entry->Compressed = e.compressed;
    entry->StreamNumber = e.stream;
    entry->StreamIndex = e.index;
    if (!e.compressed) {
      // upper_bound skips the entry's own offset, which is in bounds. Example: objects at 15 and
      // 300 and a section at 900 give extents of 285 and 600 bytes. The last object runs to the
      // end of the image.
      auto next = std::upper_bound(bounds.begin(), bounds.end(), e.offset);
      const std::size_t end = next == bounds.end() ? image_.size() : *next;
      entry->RawOffset = e.offset;
      entry->RawLength = end - e.offset;
    }
    IndexObject(entry.get());
    objects_.push_back(std::move(entry));
  }
  return {};
}

// Looks in the first 1024 bytes for "/Linearized". It reads the two numbers in front of the first
// " obj" there, resolves that object, and empties its dictionary if it has /Linearized.
void TPDFDocument::CheckLinearized() {
  std::string_view head = std::string_view(image_).substr(0, 1024);
  if (head.find("/Linearized") == std::string_view::npos) return;
  std::size_t obj = head.find(" obj");
  if (obj == std::string_view::npos) return;
  std::size_t p = obj;
  // Reads digits backwards, at most 10 of them, so stoll cannot overflow. Example: in "1 0 obj"
  // the first call gives generation 0 and the second gives number 1.
  auto readBack = [&](std::int64_t& value) {
    while (p > 0 && IsPdfWhitespace(static_cast<unsigned char>(head[p - 1]))) --p;
    std::size_t end = p;
    while (p > 0 && IsDigit(head[p - 1]) && end - p < 10) --p;
    if (p == end) return false;
    value = std::stoll(std::string(head.substr(p, end - p)));
    return true;
  };
  std::int64_t generation = 0, number = 0;
  if (!readBack(generation) || !readBack(number)) return;
  if (number > std::numeric_limits<std::int32_t>::max() || generation > std::numeric_limits<std::int32_t>::max()) return;
  TPDFObject* object = Resolve(static_cast<std::int32_t>(number), static_cast<std::int32_t>(generation));
  TPDFDictionary* dict = object != nullptr ? object->AsDictionary() : nullptr;
  if (dict == nullptr || dict->GetValue("Linearized") == nullptr) return;
  linearized_ = true;
  // The saved file is not linearized, so it must not claim to be.
  dict->Clear();
}

// Decodes an object stream once and caches its data and its header pairs. Each failed lookup or
// check is also cached, as nullptr, so that stream is never tried again.
const TPDFDocument::ObjectStreamCache* TPDFDocument::DecodedObjectStream(std::int32_t number) {
  auto found = objectStreams_.find(number);
  if (found != objectStreams_.end()) return found->second.get();
  objectStreams_[number] = nullptr;  // also marks the stream as being read (a stream inside itself)
  // Object streams are looked up with generation 0 only.
  TPDFIndObj* entry = FindIndObj(number, 0);
  if (entry == nullptr) return nullptr;
  TPDFObject* object = entry->Loaded ? entry->Object : LoadObject(*entry);
  TPDFStream* stream = object != nullptr ? object->AsStream() : nullptr;
  if (stream == nullptr || stream->Dict()->TypeName() != "ObjStm") return nullptr;
  if (security_ && EncryptionMode() == 1) security_->PrepareObjectStream(*entry);
  double first = 0, count = 0;
  if (!stream->Dict()->GetNumber("First", first) || !stream->Dict()->GetNumber("N", count) || first <= 0 || count <= 0)
    return nullptr;
  auto cache = std::make_unique<ObjectStreamCache>();
  cache->data = stream->Decoded();
  // /First is clamped to the decoded size, so the header view and the later slices stay inside the
  // data.
  cache->first = static_cast<std::size_t>(std::min<double>(first, static_cast<double>(cache->data.size())));
  // The header is n pairs of integers; read them directly instead of building objects.
  std::string_view header = std::string_view(cache->data).substr(0, cache->first);
  // Reads at most 2 × min(/N, 10^7) numbers and stops at the first character that is not a digit.
  // Each value is capped at 2^40, as in MatchObjectHeader.
  const std::size_t wanted = static_cast<std::size_t>(std::min<double>(count, 1e7)) * 2;
  std::size_t p = 0;
  while (cache->index.size() < wanted) {
    while (p < header.size() && IsPdfWhitespace(static_cast<unsigned char>(header[p]))) ++p;
    if (p >= header.size() || !IsDigit(header[p])) break;
    std::int64_t v = 0;
    while (p < header.size() && IsDigit(header[p])) {
      if (v < (std::int64_t{1} << 40)) v = v * 10 + (header[p] - '0');
      ++p;
    }
    cache->index.push_back(v);
  }
  // A /N larger than the header (as damaged files have) still leaves the pairs that are there.
  cache->index.resize(cache->index.size() & ~std::size_t{1});
  ObjectStreamCache* raw = cache.get();
  objectStreams_[number] = std::move(cache);
  return raw;
}

// Returns an uncompressed object's extent from the image, or an empty text when it has no offset.
// A compressed object is wrapped in a synthetic "N G obj" header so LoadObject can match it the
// same way. Any lookup failure yields a null object text.
std::string TPDFDocument::RawObjectText(TPDFIndObj& entry) {
  const std::string header = std::to_string(entry.Number) + " " + std::to_string(entry.Generation) + " obj";
  if (!entry.Compressed) {
    if (entry.RawOffset == 0) return {};
    return image_.substr(entry.RawOffset, entry.RawLength);
  }
  const std::string missing = "object " + std::to_string(entry.Number) + " is not in object stream " +
                              std::to_string(entry.StreamNumber) + "; read as null";
  const std::string fallback = header + "\rnull\rendobj";
  const ObjectStreamCache* cache = DecodedObjectStream(entry.StreamNumber);
  // Without a password the stream cannot be read yet; the object is read again once it is given.
  const bool locked = EncryptionMode() == 1 && Password.empty();
  if (cache == nullptr) {
    if (!locked) Warn(missing);
    return fallback;
  }
  const std::size_t n = cache->index.size() / 2;
  const std::size_t i = static_cast<std::size_t>(entry.StreamIndex);
  // The pair at the entry's index must name this object number; an index alone is not trusted.
  if (i >= n || cache->index[2 * i] != entry.Number) {
    if (!locked) Warn(missing);
    return fallback;
  }
  // Each object runs from its own offset to the next pair's offset, or to the end of the data for
  // the last one. Example: /First 20 with pairs (5 0) and (6 14) gives object 5 the bytes 20 to
  // 34.
  const std::size_t begin = cache->first + static_cast<std::size_t>(cache->index[2 * i + 1]);
  std::size_t end = i + 1 < n ? cache->first + static_cast<std::size_t>(cache->index[2 * i + 3]) : cache->data.size();
  end = std::min(end, cache->data.size());
  // An offset past the data, or below the previous one, fails here. This warning is given even
  // when the file is locked.
  if (begin > end) {
    Warn(missing);
    return fallback;
  }
  return header + "\r" + cache->data.substr(begin, end - begin);
}

// Parses one object from its text and turns a dictionary followed by "stream" into a stream. The
// result is stored in the entry, and the security layer is told about it. It returns nullptr only
// at the nesting limit; any other failure gives a null object.
TPDFObject* TPDFDocument::LoadObject(TPDFIndObj& entry) {
  if (loadDepth_ >= kMaxLoadDepth) return nullptr;
  // Reloading an object frees the previous one first, so its old pointer must not be used
  // afterwards.
  if (entry.Loaded && entry.Object != nullptr) {
    pool_->FreeObject(entry.Object, true);
    entry.Object = nullptr;
    entry.Loaded = false;
  }
  ++loadDepth_;
  // Brings loadDepth_ back down on every exit, including exceptions thrown by the parser.
  struct DepthRestore {
    int& depth;
    ~DepthRestore() { --depth; }
  } restore{loadDepth_};

  std::string holder;
  std::string_view text;
  // Uncompressed text is a view into image_; compressed text needs holder to own the string for as
  // long as the view is used.
  if (!entry.Compressed) {
    if (entry.RawOffset != 0) text = std::string_view(image_).substr(entry.RawOffset, entry.RawLength);
  } else {
    holder = RawObjectText(entry);
    text = holder;
  }
  TPDFObject* object = nullptr;
  const std::size_t afterHeader = MatchObjectHeader(text.substr(0, 512), entry.Number, entry.Generation);
  if (afterHeader != std::string_view::npos) {
    std::size_t pos = afterHeader;
    bool cut = false;
    object = ParseObjectAt(*pool_, text, pos, &cut);
    // Only the first object cut off by the parse depth limit is recorded.
    if (cut && cutObject_.empty()) {
      cutObject_ = "object " + std::to_string(entry.Number) + " is nested deeper than " +
                   std::to_string(kMaxParseDepth) + " levels";
    }
  }
  // A correct header followed by text that does not parse gives null without a warning; only a
  // header mismatch is reported.
  if (object == nullptr) {
    object = pool_->NewNull();
    if (afterHeader == std::string_view::npos) Warn("object " + std::to_string(entry.Number) + " does not match its table entry");
  }
  if (TPDFDictionary* dict = object->AsDictionary()) {
    std::size_t word = text.find("stream", dict->EndOffset);
    // Without "endstream" (a file cut short) only a "stream" right after the dictionary counts.
    if (word != std::string_view::npos && text.rfind("endstream") == std::string_view::npos) {
      std::size_t p = dict->EndOffset;
      while (p < word && IsPdfWhitespace(static_cast<unsigned char>(text[p]))) ++p;
      if (p != word) word = std::string_view::npos;
    }
    if (word != std::string_view::npos) {
      std::size_t p = word + 6;
      while (p < text.size() && text[p] == ' ') ++p;
      std::size_t dataStart = std::string_view::npos;
      // The data start after "stream", any spaces, and then LF, CRLF or a lone CR. Any other byte
      // there leaves the object as its dictionary, without a warning.
      if (p < text.size() && text[p] == '\n') {
        dataStart = p + 1;
      } else if (p < text.size() && text[p] == '\r') {
        dataStart = p + 1 < text.size() && text[p + 1] == '\n' ? p + 2 : p + 1;
      }
      // Guard against this object being asked for while its own /Length is read.
      entry.Loaded = true;
      entry.Object = nullptr;
      TPDFObject* length = dict->GetValue("Length", true);
      // The entry is marked unloaded again at once, so it counts as loaded only while /Length is
      // being read.
      entry.Loaded = false;
      if (dataStart != std::string_view::npos) {
        // A /Length that is not a non-negative number is passed as -1, which makes
        // StreamDataLength search for "endstream".
        const bool usable = length != nullptr && length->AsNumeric() != nullptr && length->AsNumeric()->Value >= 0;
        const std::size_t count = StreamDataLength(entry.Number, text, dataStart, usable ? length->AsNumeric()->Value : -1);
        if (count != std::string_view::npos) {
          object = pool_->NewStreamWithDict(dict, std::string(text.substr(dataStart, count)));
        } else {
          Warn("stream object " + std::to_string(entry.Number) + " has no usable /Length and no endstream; read as its dictionary");
        }
      }
    }
  }
  // Every loaded object carries its number and generation and is marked for decryption by the
  // security hook.
  object->Indirect = true;
  object->Number = entry.Number;
  object->Generation = entry.Generation;
  entry.Object = object;
  entry.Loaded = true;
  entry.Decrypted = false;
  if (security_) security_->AfterObjectLoaded(entry);
  return object;
}

// Returns how many data bytes the stream has. /Length is trusted only when "endstream" follows it
// after whitespace; otherwise the data run up to "endstream" or, when that is absent, up to
// /Length and "endobj". It returns npos only when there is neither "endstream" nor a usable
// /Length.
std::size_t TPDFDocument::StreamDataLength(std::int32_t number, std::string_view text, std::size_t dataStart,
                                           double length) {
  const std::size_t available = dataStart <= text.size() ? text.size() - dataStart : 0;
  if (length >= 0 && length <= static_cast<double>(available)) {
    const std::size_t count = static_cast<std::size_t>(length);
    std::size_t p = dataStart + count;
    while (p < text.size() && IsPdfWhitespace(static_cast<unsigned char>(text[p]))) ++p;
    if (text.substr(p, 9) == "endstream") return count;
  }
  // /Length does not end at "endstream": the data run up to it, less the line end before it.
  const std::string lengthText = length >= 0 ? std::to_string(static_cast<std::int64_t>(std::min(length, 9e15))) : "unusable";
  const std::size_t word = text.find("endstream", dataStart);
  // Removes one line end before a keyword: LF, CR or CRLF. Example: "abc\r\nendstream" gives 3.
  auto lessLineEnd = [&](std::size_t count) {
    if (count > 0 && text[dataStart + count - 1] == '\n') --count;
    if (count > 0 && text[dataStart + count - 1] == '\r') --count;
    return count;
  };
  if (word == std::string_view::npos) {
    if (length < 0) return std::string_view::npos;
    // Cut short: the data end where the object does (at "endobj" when that survived).
    const std::size_t endobj = text.rfind("endobj");
    std::size_t count = std::min(available, static_cast<std::size_t>(std::min(length, 9e15)));
    // The data never run past a surviving "endobj", even when /Length claims more.
    if (endobj != std::string_view::npos && endobj >= dataStart) count = std::min(count, lessLineEnd(endobj - dataStart));
    Warn("stream object " + std::to_string(number) + " is cut short: /Length " + lengthText + ", but no endstream follows; read the " +
         std::to_string(count) + " bytes there are");
    return count;
  }
  const std::size_t count = lessLineEnd(word - dataStart);
  Warn("stream object " + std::to_string(number) + ": /Length " + lengthText + " does not end at endstream; read the " +
       std::to_string(count) + " bytes up to it");
  return count;
}

// Loads every entry not yet loaded; entries already loaded keep their objects.
void TPDFDocument::LoadAllObjects() {
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    TPDFIndObj& entry = *objects_[i];
    if (!entry.Loaded) LoadObject(entry);
  }
}

}  // namespace veltrane::pdf
