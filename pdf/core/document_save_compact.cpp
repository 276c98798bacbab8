// Compact saving: every object that may sit in an object stream (not a stream, generation 0,
// not the /Encrypt dictionary, and in an encrypted document only what is plain in memory) is
// packed into deflated object streams; streams stored without a filter are deflated on the
// way out; objects nothing refers to are left out; a cross-reference stream replaces table
// and trailer.
#include <algorithm>
#include <cstdint>
#include <string>
#include <optional>
#include <tuple>
#include <vector>

#include <zlib.h>

#include <unordered_map>
#include <unordered_set>

#include "pdf/core/counting_writer.h"
#include "pdf/core/document.h"
#include "pdf/core/parser.h"

namespace veltrane::pdf {
namespace {

// Objects per object stream: larger streams compress better, smaller ones cost readers less
// to reach one object.
constexpr std::size_t kPerObjectStream = 200;
// Streams shorter than this are left as they are: deflate would not win back its /Filter entry.
constexpr std::size_t kDeflateAtLeast = 64;

struct XRefEntry {
  std::int32_t number = 0;
  std::uint8_t type = 1;       // 0 free, 1 at an offset, 2 in an object stream
  std::uint64_t field2 = 0;    // offset, or number of the object stream
  std::uint32_t field3 = 0;    // generation, or index in the object stream
};

int BytesFor(std::uint64_t value) {
  int n = 1;
  while (value >>= 8) ++n;
  return n;
}

void AppendBigEndian(std::string& out, std::uint64_t value, int width) {
  for (int i = width - 1; i >= 0; --i) out += char(std::uint8_t(value >> (8 * i)));
}

// Data of a stream without a filter that saving deflates (never metadata, which some readers
// look for in the clear, and never data whose /DecodeParms would then apply to the deflate).
bool DeflateOnSave(TPDFStream* stream) {
  TPDFDictionary* dict = stream->Dict();
  return stream->Data.size() >= kDeflateAtLeast && dict->GetValue("Filter", true) == nullptr &&
         dict->GetValue("DecodeParms", true) == nullptr && dict->TypeName() != "Metadata";
}

// Deflate at the best level: object and cross-reference streams are small and read often.
std::string DeflateBest(const std::string& data) {
  uLongf size = compressBound(uLong(data.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                uLong(data.size()), Z_BEST_COMPRESSION) != Z_OK) {
    return {};
  }
  out.resize(size);
  return out;
}

// The objects reachable from the trailer, by number. Nobody can read the others, so a compact
// save leaves them out (and in an encrypted document the ones it cannot read keep their place).
std::unordered_set<std::int32_t> Reachable(TPDFDocument& doc, TPDFDictionary* trailer) {
  std::unordered_set<std::int32_t> seen;
  std::vector<TPDFObject*> pending{trailer};
  while (!pending.empty()) {
    TPDFObject* object = pending.back();
    pending.pop_back();
    if (object == nullptr) continue;
    if (TPDFIndRef* ref = object->AsIndRef()) {
      if (!seen.insert(ref->RefNumber).second) continue;
      TPDFIndObj* target = doc.FindIndObj(ref->RefNumber, ref->RefGeneration);
      if (target != nullptr) pending.push_back(target->Object);
    } else {
      AppendChildren(object, pending);
    }
  }
  return seen;
}

// New object numbers for the time of one save: packed objects first, then the object streams,
// then the rest, so that the cross-reference stream's rows run alike and deflate to little.
// Every reference below the written objects and the trailer follows; all is put back at the end.
class Renumbering {
 public:
  ~Renumbering() {
    for (auto& [ref, number, generation] : refs_) ref->RefNumber = number, ref->RefGeneration = generation;
    for (auto& [entry, number, generation] : entries_) entry->Number = number, entry->Generation = generation;
  }
  void Assign(TPDFIndObj& entry, std::int32_t number) {
    entries_.emplace_back(&entry, entry.Number, entry.Generation);
    numbers_[entry.Number] = number;
  }
  // After every Assign: the objects take their numbers, and references to objects not written
  // point at the free entry 0.
  void Apply(TPDFDictionary* trailer) {
    std::unordered_set<TPDFObject*> seen;
    std::vector<TPDFObject*> pending{trailer};
    for (auto& [entry, number, generation] : entries_) pending.push_back(entry->Object);
    while (!pending.empty()) {
      TPDFObject* object = pending.back();
      pending.pop_back();
      if (object == nullptr || !seen.insert(object).second) continue;
      if (TPDFIndRef* ref = object->AsIndRef()) {
        refs_.emplace_back(ref, ref->RefNumber, ref->RefGeneration);
        auto found = numbers_.find(ref->RefNumber);
        ref->RefNumber = found == numbers_.end() ? 0 : found->second;
        ref->RefGeneration = 0;
      } else {
        AppendChildren(object, pending);
      }
    }
    for (auto& [entry, number, generation] : entries_) {
      entry->Number = numbers_[number];
      entry->Generation = 0;
    }
  }

 private:
  std::unordered_map<std::int32_t, std::int32_t> numbers_;
  std::vector<std::tuple<TPDFIndRef*, std::int32_t, std::int32_t>> refs_;
  std::vector<std::tuple<TPDFIndObj*, std::int32_t, std::int32_t>> entries_;
};

// Flate data inflated whole and deflated again at the best level, when that is smaller; nothing
// for data that do not inflate to their end (a damaged stream is kept as it is stored).
std::optional<std::string> Reflated(const std::string& data) {
  constexpr std::size_t kMaxInflated = std::size_t(64) << 20;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return std::nullopt;
  std::string plain;
  char buffer[1 << 15];
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = uInt(data.size());
  int status = Z_OK;
  while (status == Z_OK && plain.size() <= kMaxInflated) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    status = inflate(&z, Z_NO_FLUSH);
    plain.append(buffer, sizeof buffer - z.avail_out);
  }
  inflateEnd(&z);
  if (status != Z_STREAM_END) return std::nullopt;
  std::string again = DeflateBest(plain);
  if (again.empty() || again.size() >= data.size()) return std::nullopt;
  return again;
}

// Only /FlateDecode alone and without parameters is deflated anew.
bool ReflateOnSave(TPDFStream* stream) {
  TPDFDictionary* dict = stream->Dict();
  TPDFObject* filter = dict->GetValue("Filter", true);
  TPDFName* name = filter ? filter->AsName() : nullptr;
  return name != nullptr && name->Value == "FlateDecode" && dict->GetValue("DecodeParms", true) == nullptr;
}

// `token` after what `out` holds, with a space only where two regular characters would meet.
void AppendToken(std::string_view token, std::string& out) {
  if (token.empty()) return;
  const auto regular = [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return !IsPdfWhitespace(u) && !IsPdfDelimiter(u);
  };
  if (!out.empty() && regular(out.back()) && regular(token.front())) out += ' ';
  out += token;
}

// An object's text without the line layout of AppendPDF ("<</Type/Page/Parent 2 0 R>>"): packed
// objects are read by programs only, and the spaces would cost some percent of a compact file.
void AppendCompactly(TPDFObject* object, std::string& out, int depth = 0) {
  TPDFDictionary* dict = object->AsStream() == nullptr ? object->AsDictionary() : nullptr;
  TPDFArray* array = object->AsArray();
  if (depth > kMaxParseDepth || (dict == nullptr && array == nullptr)) {
    std::string text;
    object->AppendPDF(text);
    while (!text.empty() && IsPdfWhitespace(static_cast<unsigned char>(text.back()))) text.pop_back();
    AppendToken(text, out);
    return;
  }
  if (dict != nullptr) {
    out += "<<";
    for (int i = 0; i < dict->EntryCount(); ++i) {
      auto [name, value] = dict->EntryAt(i);
      if (name == nullptr || value == nullptr) continue;
      AppendCompactly(name, out, depth + 1);
      AppendCompactly(value, out, depth + 1);
    }
    out += ">>";
    return;
  }
  out += '[';
  for (int i = 0; i < array->Count(); ++i) {
    if (TPDFObject* item = array->Get(i)) AppendCompactly(item, out, depth + 1);
  }
  out += ']';
}

// A stream with its dictionary on one line and no line end between data and "endstream" (the
// /Length tells where the data end): a few bytes less on each of many small streams.
void AppendStreamCompactly(const TPDFStream& stream, std::string& out) {
  AppendCompactly(stream.Dict(), out);
  out += "\nstream\n";
  out += stream.Data;
  out += "endstream";
}

// Trailer keys that the cross-reference stream's dictionary writes itself or that must not
// survive a complete save.
bool TrailerKeyReplaced(const std::string& key) {
  static const char* kReplaced[] = {"Size", "Prev", "XRefStm", "Type", "W", "Index", "Length", "Filter", "DecodeParms"};
  return std::any_of(std::begin(kReplaced), std::end(kReplaced), [&](const char* k) { return key == k; });
}

}  // namespace

bool TPDFDocument::WriteCompact(CountingWriter& out) {
  const int mode = EncryptionMode();
  // Object streams need the objects parsed; raw copies cannot be packed.
  LoadAllObjects();
  const std::string version = version_ < "1.5" ? std::string("1.5") : version_;
  out.Write("%PDF-" + version + "\n%\xE2\xE3\xCF\xD3\n");

  const std::unordered_set<std::int32_t> reachable = Reachable(*this, trailer_);
  TPDFObject* encryptValue = trailer_->GetValue("Encrypt", false);
  const std::int32_t encryptNumber = encryptValue && encryptValue->AsIndRef() ? encryptValue->AsIndRef()->RefNumber : -1;
  TPDFObject* encryptObject = encryptValue && encryptValue->AsIndRef() ? encryptValue->AsIndRef()->Resolve() : nullptr;
  std::vector<XRefEntry> entries;
  entries.reserve(objects_.size() + objects_.size() / kPerObjectStream + 3);
  entries.push_back({0, 0, 0, 0});
  std::vector<TPDFIndObj*> packed;
  std::string text;
  auto writeObject = [&](TPDFIndObj& entry, TPDFObject* object) {
    text.clear();
    text += std::to_string(entry.Number);
    text += ' ';
    text += std::to_string(entry.Generation);
    text += " obj\n";
    // The /Encrypt dictionary stays in the clear under whatever number it is written.
    const bool clear = mode != 1 || !security_ || entry.Object == encryptObject;
    if (clear && object->AsStream() != nullptr) {
      AppendStreamCompactly(*object->AsStream(), text);
    } else if (clear || !security_->WriteObjectBody(entry, text)) {
      object->AppendPDF(text);
    }
    if (text.back() != '\n') text += '\n';
    text += "endobj\n";
    entries.push_back({entry.Number, 1, out.Position(), std::uint32_t(std::max(entry.Generation, 0))});
    out.Write(text);
  };

  std::vector<TPDFIndObj*> direct;
  bool allPlain = true;
  for (const auto& owned : objects_) {
    TPDFIndObj& entry = *owned;
    if (!entry.Loaded) LoadObject(entry);
    if (entry.Object == nullptr) {
      Warn("object " + std::to_string(entry.Number) + " could not be read; not written");
      continue;
    }
    // What nothing refers to is left out, unless it is stored enciphered (then we cannot tell).
    const bool plain = mode == 0 || (security_ && security_->PlainInMemory(entry));
    if (plain && reachable.count(entry.Number) == 0) continue;
    if (entry.Object->AsStream() == nullptr && entry.Generation == 0 && plain) {
      packed.push_back(&entry);
    } else {
      direct.push_back(&entry);
      // The /Encrypt dictionary is written in the clear; it moves as well as any other.
      allPlain = allPlain && (plain || entry.Number == encryptNumber);
    }
  }
  if (!cutObject_.empty()) return Fail(TPDFErrorKind::Damaged, cutObject_);
  const std::int32_t streamCount = std::int32_t((packed.size() + kPerObjectStream - 1) / kPerObjectStream);
  // Objects stored enciphered keep their numbers: their keys depend on them.
  Renumbering renumbering;
  std::int32_t next = maxNumber_;
  std::int32_t firstStream = maxNumber_ + 1;
  if (allPlain) {
    std::int32_t number = 0;
    for (TPDFIndObj* entry : packed) renumbering.Assign(*entry, ++number);
    firstStream = number + 1;
    number += streamCount;
    for (TPDFIndObj* entry : direct) renumbering.Assign(*entry, ++number);
    next = number;
    renumbering.Apply(trailer_);
  } else {
    next = maxNumber_ + streamCount;
  }

  for (TPDFIndObj* entry : direct) {
    TPDFStream* stream = entry->Object->AsStream();
    if (stream != nullptr && (mode == 0 || (security_ && security_->PlainInMemory(*entry))) && DeflateOnSave(stream)) {
      // Deflated for this write only: the model keeps its data as they were.
      std::string data = std::move(stream->Data);
      stream->SetContent(data, true);
      writeObject(*entry, stream);
      stream->SetContent(std::move(data), false);
    } else if (stream != nullptr && (mode == 0 || (security_ && security_->PlainInMemory(*entry))) &&
               ReflateOnSave(stream)) {
      // Also for this write only.
      std::optional<std::string> smaller = Reflated(stream->Data);
      std::string stored;
      if (smaller) {
        stored = std::move(stream->Data);
        stream->SetData(std::move(*smaller));
      }
      writeObject(*entry, stream);
      if (smaller) stream->SetData(std::move(stored));
    } else {
      writeObject(*entry, entry->Object);
    }
  }
  objectStreams_.clear();

  for (std::size_t first = 0; first < packed.size(); first += kPerObjectStream) {
    const std::size_t count = std::min(kPerObjectStream, packed.size() - first);
    const std::int32_t number = firstStream + std::int32_t(first / kPerObjectStream);
    std::string offsets, bodies;
    for (std::size_t i = 0; i < count; ++i) {
      TPDFIndObj& entry = *packed[first + i];
      offsets += std::to_string(entry.Number);
      offsets += ' ';
      offsets += std::to_string(bodies.size());
      offsets += ' ';
      AppendCompactly(entry.Object, bodies);
      bodies += '\n';
      entries.push_back({entry.Number, 2, std::uint64_t(number), std::uint32_t(i)});
    }
    TPDFStream* objectStream = pool_->NewStream("");
    TPDFDictionary* dict = objectStream->Dict();
    dict->SetValue("Type", pool_->NewName("ObjStm"));
    dict->SetValue("N", pool_->NewNumeric(double(count)));
    dict->SetValue("First", pool_->NewNumeric(double(offsets.size())));
    dict->SetValue("Filter", pool_->NewName("FlateDecode"));
    objectStream->SetData(DeflateBest(offsets + bodies));
    // Not part of the document: enciphered (in mode 1) and written under a number of its own.
    TPDFIndObj holder;
    holder.Document = this;
    holder.Number = number;
    holder.Loaded = true;
    holder.Decrypted = true;
    holder.Object = objectStream;
    writeObject(holder, objectStream);
    objectStream->SetData(std::string());
  }

  // The cross-reference stream, which lists itself.
  const std::int32_t xrefNumber = ++next;
  const std::size_t xrefPosition = out.Position();
  entries.push_back({xrefNumber, 1, xrefPosition, 0});
  std::sort(entries.begin(), entries.end(), [](const XRefEntry& a, const XRefEntry& b) { return a.number < b.number; });
  std::uint64_t most2 = 0;
  std::uint32_t most3 = 0;
  for (const XRefEntry& e : entries) {
    most2 = std::max(most2, e.field2);
    most3 = std::max(most3, e.field3);
  }
  const int w2 = BytesFor(most2), w3 = BytesFor(most3);
  const int row = 1 + w2 + w3;
  // Renumbered, the rows run alike (packed objects, then offsets that grow by about the same
  // step): the PNG Up predictor (each byte minus the one above) turns them into runs that
  // deflate to little. Numbers kept take turns between kinds; there plain rows are smaller.
  const bool predict = allPlain;
  std::string rows, index, previous(std::size_t(row), '\0'), current;
  rows.reserve(entries.size() * std::size_t(row + 1));
  for (std::size_t i = 0; i < entries.size();) {
    std::size_t j = i;
    while (j + 1 < entries.size() && entries[j + 1].number == entries[j].number + 1) ++j;
    index += std::to_string(entries[i].number) + " " + std::to_string(j - i + 1) + " ";
    for (std::size_t k = i; k <= j; ++k) {
      current.clear();
      current += char(entries[k].type);
      AppendBigEndian(current, entries[k].field2, w2);
      AppendBigEndian(current, entries[k].field3, w3);
      if (!predict) {
        rows += current;
        continue;
      }
      rows += char(2);
      for (int b = 0; b < row; ++b) rows += char(std::uint8_t(current[std::size_t(b)] - previous[std::size_t(b)]));
      previous = current;
    }
    i = j + 1;
  }
  index.pop_back();
  const std::string data = DeflateBest(rows);
  text = std::to_string(xrefNumber) + " 0 obj\n<< /Type /XRef /Size " + std::to_string(xrefNumber + 1);
  // One run from 0 to the end is what a missing /Index means.
  if (index != "0 " + std::to_string(xrefNumber + 1)) text += " /Index [" + index + "]";
  text += " /W [1 " + std::to_string(w2) + " " + std::to_string(w3) + "] /Filter /FlateDecode";
  if (predict) text += " /DecodeParms << /Predictor 12 /Columns " + std::to_string(row) + " >>";
  text += " /Length " + std::to_string(data.size());
  for (int i = 0; i < trailer_->EntryCount(); ++i) {
    auto [name, value] = trailer_->EntryAt(i);
    if (name == nullptr || value == nullptr || TrailerKeyReplaced(name->Value)) continue;
    text += ' ';
    name->AppendPDF(text);
    text += ' ';
    value->AppendPDF(text);
  }
  text += " >>\nstream\n";
  out.Write(text);
  out.Write(data);
  out.Write("\nendstream\nendobj\nstartxref\n" + std::to_string(xrefPosition) + "\n%%EOF\n");
  if (!out.Ok()) return Fail(TPDFErrorKind::IO, "write error");
  return true;
}

}  // namespace veltrane::pdf
