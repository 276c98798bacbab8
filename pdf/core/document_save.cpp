// Saving: a complete, non-incremental file with a classic cross-reference table. Objects nobody
// parsed are copied from the file image byte for byte.

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pdf/core/counting_writer.h"
#include "pdf/core/document.h"
#include "pdf/core/scratch_file.h"

namespace veltrane::pdf {

namespace {

class StringOutput final : public TPDFOutput {
 public:
  explicit StringOutput(std::string& target) : target_(target) {}
  bool Write(const char* data, std::size_t size) override {
    target_.append(data, size);
    return true;
  }

 private:
  std::string& target_;
};

class FileOutput final : public TPDFOutput {
 public:
  explicit FileOutput(std::FILE* stream) : stream_(stream) { buffer_.reserve(kBuffer); }
  bool Write(const char* data, std::size_t size) override {
    if (size >= kBuffer) return Flush() && WriteAll(data, size);
    if (buffer_.size() + size > kBuffer && !Flush()) return false;
    buffer_.append(data, size);
    return true;
  }
  bool Flush() {
    const bool ok = WriteAll(buffer_.data(), buffer_.size());
    buffer_.clear();
    return ok;
  }

 private:
  static constexpr std::size_t kBuffer = 1 << 20;
  bool WriteAll(const char* data, std::size_t size) { return std::fwrite(data, 1, size, stream_) == size; }
  std::FILE* stream_;
  std::string buffer_;
};

struct WriteEntry {
  std::size_t offset = 0;
  std::int32_t generation = 0;
  bool inUse = false;
};

void AppendPadded(std::string& out, std::uint64_t value, int width) {
  char digits[24];
  auto r = std::to_chars(digits, digits + sizeof digits, value);
  const int len = static_cast<int>(r.ptr - digits);
  for (int i = len; i < width; ++i) out += '0';
  out.append(digits, r.ptr);
}

}  // namespace

bool TPDFDocument::WriteTo(TPDFOutput& output) {
  try {
    CountingWriter out(output);
    // A form that also carries an XFA description would show that instead of our changes.
    if (TPDFObject* root = trailer_->GetValue("Root", true); root != nullptr && root->AsDictionary() != nullptr) {
      if (TPDFDictionary* form = root->AsDictionary()->GetDictionary("AcroForm")) form->Delete("XFA");
    }
    // Objects in enciphered object streams cannot be read without the password, and a copy cannot
    // keep them: they would be written as null, and the file would lose its pages.
    if (EncryptionMode() == 1 && Password.empty()) {
      for (const auto& entry : objects_) {
        if (entry->Compressed) {
          return Fail(TPDFErrorKind::Password,
                      std::string(kPasswordNotGiven) + "; its objects sit in enciphered object streams, which cannot be copied without it");
        }
      }
    }
    if (Compact) return WriteCompact(out);
    std::string text = "%PDF-" + version_ + "\n%\xE2\xE3\xCF\xD3\n";
    out.Write(text);

    const std::int32_t highest = maxNumber_;
    // One subsection covering 0..highest, as usual; a file naming a few objects with huge numbers
    // gets one subsection per run instead, so that a tiny input cannot make a giant table.
    const bool dense = static_cast<std::size_t>(highest) <= objects_.size() * 4 + 100000;
    std::vector<WriteEntry> table(dense ? static_cast<std::size_t>(highest) + 1 : 1);
    std::vector<std::pair<std::int32_t, WriteEntry>> sparse;
    table[0].generation = 65535;
    const int mode = EncryptionMode();

    for (std::size_t i = 0; i < objects_.size(); ++i) {
      TPDFIndObj& entry = *objects_[i];
      const std::size_t position = out.Position();
      if (!entry.Loaded && !entry.Compressed) {
        if (entry.RawOffset == 0 || entry.RawLength == 0) continue;
        std::string_view raw = std::string_view(image_).substr(entry.RawOffset, entry.RawLength);
        out.Write(raw);
        if (raw.back() != '\n' && raw.back() != '\r') out.Write("\n");
      } else {
        if (!entry.Loaded) LoadObject(entry);
        if (entry.Object == nullptr) {
          Warn("object " + std::to_string(entry.Number) + " could not be read; not written");
          continue;
        }
        text.clear();
        text += std::to_string(entry.Number);
        text += ' ';
        text += std::to_string(entry.Generation);
        text += " obj\n";
        if (mode != 1 || !security_ || !security_->WriteObjectBody(entry, text)) entry.Object->AppendPDF(text);
        if (text.back() != '\n') text += '\n';
        text += "endobj\n";
        out.Write(text);
      }
      WriteEntry slot{position, entry.Generation < 0 ? 0 : entry.Generation, true};
      if (dense) {
        table[static_cast<std::size_t>(entry.Number)] = slot;
      } else {
        sparse.emplace_back(entry.Number, slot);
      }
    }
    objectStreams_.clear();
    if (!cutObject_.empty()) return Fail(TPDFErrorKind::Damaged, cutObject_);

    const std::size_t xrefPosition = out.Position();
    auto appendEntry = [&text](const WriteEntry& e) {
      AppendPadded(text, e.offset, 10);
      text += ' ';
      AppendPadded(text, static_cast<std::uint64_t>(e.generation), 5);
      text += e.inUse ? " n \n" : " f \n";
    };
    text = "xref\n0 " + std::to_string(table.size()) + "\n";
    text.reserve(20 * 4096);
    for (const WriteEntry& e : table) {
      appendEntry(e);
      if (text.size() >= 20 * 4096) {
        out.Write(text);
        text.clear();
      }
    }
    if (!dense) {
      std::sort(sparse.begin(), sparse.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      for (std::size_t i = 0; i < sparse.size();) {
        std::size_t j = i;
        while (j + 1 < sparse.size() && sparse[j + 1].first == sparse[j].first + 1) ++j;
        text += std::to_string(sparse[i].first) + " " + std::to_string(j - i + 1) + "\n";
        for (std::size_t k = i; k <= j; ++k) appendEntry(sparse[k].second);
        i = j + 1;
      }
    }
    out.Write(text);
    trailer_->Delete("XRefStm");
    // /Size names exactly the table written: a smaller one hides objects, a larger one names
    // entries the table does not have.
    SetSize(static_cast<double>(highest) + 1);
    text = "trailer\n";
    trailer_->AppendPDF(text);
    if (text.back() != '\n') text += '\n';
    text += "startxref\n" + std::to_string(xrefPosition) + "\n%%EOF\n";
    out.Write(text);
    if (!out.Ok()) return Fail(TPDFErrorKind::IO, std::string("write error: ") + std::strerror(errno));
    return true;
  } catch (const std::bad_alloc&) {
    return Fail(TPDFErrorKind::Internal, "out of memory while writing");
  } catch (const std::exception& e) {
    return Fail(TPDFErrorKind::Internal, e.what());
  }
}

std::string TPDFDocument::WriteToString() {
  std::string bytes;
  StringOutput out(bytes);
  if (!WriteTo(out)) return {};
  return bytes;
}

bool TPDFDocument::SaveToFile(const std::string& path) {
  auto file = ScratchFile::Beside(path);
  if (!file) return Fail(TPDFErrorKind::IO, "cannot create " + path + ": " + std::strerror(errno));
  FileOutput out(file->stream());
  if (!WriteTo(out)) return false;
  if (!out.Flush() || !file->Close()) return Fail(TPDFErrorKind::IO, "cannot write " + path + ": " + std::strerror(errno));
  // The mode a newly created file would have, even where it replaces one.
  if (!file->CommitAs(path, NewFileMode())) return Fail(TPDFErrorKind::IO, "cannot replace " + path + ": " + std::strerror(errno));
  return true;
}

}  // namespace veltrane::pdf
