#include "pdf/core/merge_files.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <unordered_set>

#include "pdf/core/md5.h"
#include "pdf/core/scratch_file.h"
#include "pdf/core/smart_pdf_document.h"
#include "pdf/core/smart_pdf_writer.h"

namespace veltrane::pdf {
namespace {

// Parsed objects of a source are dropped in batches so memory stays flat.
constexpr int kObjectsPerScratchPool = 100;

std::string NewIdText(const void* identity) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char clock[16];
  std::strftime(clock, sizeof clock, "%H%M%S", &local);
  const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  return Md5Hex(std::string(clock) + std::to_string(reinterpret_cast<uintptr_t>(identity)) +
                std::to_string(ticks));
}

// A fresh second /ID element, or a new /ID of two equal elements when the
// source has no usable one.
void RenewId(TPDFDictionary* trailer, TPDFStructure& pool, const void* identity) {
  TPDFObject* id = trailer->GetValue("ID", true);
  TPDFArray* array = id ? id->AsArray() : nullptr;
  const std::string text = NewIdText(identity);
  if (array && array->Count() >= 2 && array->Get(1) && array->Get(1)->AsString()) {
    array->Put(1, pool.NewString(text, 1));
    return;
  }
  TPDFArray* fresh = pool.NewArray();
  fresh->Add(pool.NewString(text, 1));
  fresh->Add(pool.NewString(text, 1));
  trailer->SetValue("ID", fresh);
}

// Writes objects 1..highest of `doc` as numbers n + shift, skipping `later`.
void WriteSource(TSmartPDFDocument& doc, TSmartPDFWriter& writer, int shift,
                 const std::unordered_set<int>& later) {
  auto scratch = std::make_unique<TPDFStructure>();
  int parsed = 0;
  std::string text;
  const int highest = doc.reader().HighestNumber();
  for (int n = 1; n <= highest; ++n) {
    if (later.count(n)) continue;
    TPDFObject* object = doc.Changed(n);
    if (!object) {
      object = doc.reader().Fetch(n, *scratch);
      ++parsed;
    }
    text.clear();
    if (object) {
      if (shift != 0) object->Renumber(shift);
      object->AppendPDF(text);
    } else {
      text = "null";
    }
    writer.WriteObject(n + shift, doc.reader().GenerationOf(n), text);
    if (parsed > kObjectsPerScratchPool) {
      scratch = std::make_unique<TPDFStructure>();
      parsed = 0;
    }
  }
}

bool IsEncrypted(TSmartPDFDocument& doc) { return TSmartPDFInfo(doc.reader()).status() != 0; }

// The form dictionary of a catalog when /AcroForm is a reference to one.
TPDFObject* FormReference(TSmartPDFDocument& doc) {
  TPDFObject* value = doc.catalog() ? doc.catalog()->GetValue("AcroForm") : nullptr;
  if (!value || !value->AsIndRef()) return nullptr;
  TPDFObject* form = doc.Get(value->AsIndRef()->RefNumber);
  return form && form->AsDictionary() ? value : nullptr;
}

void AppendShiftedReferences(TPDFArray* source, TPDFArray* target, TPDFStructure& pool, int shift) {
  if (!source) return;
  for (int i = 0; i < source->Count(); ++i) {
    if (TPDFIndRef* ref = source->Get(i) ? source->Get(i)->AsIndRef() : nullptr) {
      target->Add(pool.NewIndRef(ref->RefNumber + shift, ref->RefGeneration));
    }
  }
}

}  // namespace

MergeResult MergePdfFiles(const std::vector<std::string>& files, const std::string& output,
                          const MergeProgress& progress) {
  if (files.size() < 2) return {};
  auto first = std::make_unique<TSmartPDFDocument>(files[0]);
  auto next = std::make_unique<TSmartPDFDocument>(files[1]);
  if (!first->reader().Open() || !next->reader().Open()) return {0, kMergeCannotOpenSource};
  auto out = ScratchFile::Beside(output);
  if (!out) return {0, kMergeCannotReplaceOutput};
  try {
    const bool first_ok = first->Load();
    const bool next_ok = next->Load();
    if ((first_ok && IsEncrypted(*first)) || (next_ok && IsEncrypted(*next))) return {0, kMergeEncryptedSource};
    if (!first_ok || !next_ok) return {0, kMergeUnreadableSource};
    if (!first->root()) return {0, kMergeFailed};
  } catch (...) {
    return {0, kMergeFailed};
  }

  TSmartPDFWriter writer(out->stream());
  TPDFStructure& pool = first->pool();
  TPDFDictionary* root = first->root();
  TPDFArray* kids = nullptr;
  TPDFDictionary* form = nullptr;
  int64_t page_count = first->PageCount();
  int shift = 0;
  try {
    writer.WriteHeader();
    // The first source's page root and form change as later sources join;
    // they are written after everything else.
    first->MarkChanged(first->root_number(), root);
    kids = first->MutableArray(root, "Kids");
    if (TPDFObject* ref = FormReference(*first)) {
      form = first->MutableDictionary(ref);
      for (const char* key : {"Fields", "CO"}) {
        TPDFObject* value = form->GetValue(key);
        if (value && value->AsIndRef()) first->MutableArray(form, key);
      }
    }
    std::unordered_set<int> later;
    for (const auto& [number, object] : first->changed()) later.insert(number);
    WriteSource(*first, writer, 0, later);
    first->reader().Close();
    shift = first->reader().HighestNumber();
  } catch (...) {
    return {0, kMergeFailed};
  }

  const int steps = static_cast<int>(files.size()) - 1;
  for (size_t k = 1; k < files.size(); ++k) {
    const int merged_before = k >= 2 ? static_cast<int>(k) : 0;
    if (k >= 2) {
      next = std::make_unique<TSmartPDFDocument>(files[k]);
      if (!next->reader().Open()) return {merged_before, kMergeCannotOpenSource};
      try {
        const bool ok = next->Load();
        if (ok && IsEncrypted(*next)) return {merged_before, kMergeEncryptedSource};
        if (!ok) return {merged_before, kMergeUnreadableSource};
      } catch (...) {
        return {merged_before, kMergeFailed};
      }
    }
    try {
      TSmartPDFDocument& source = *next;
      if (!source.root()) return {merged_before, kMergeFailed};
      source.MaterialiseInheritedBoxes();
      TPDFDictionary* source_root = source.root();
      // Written as a number below the shift: every reference of this source
      // moves up by the shift when it is written.
      source_root->SetValue("Parent", source.pool().NewIndRef(first->root_number() - shift,
                                                              first->root_generation()));
      source.MarkChanged(source.root_number(), source_root);
      kids->Add(pool.NewIndRef(source.root_number() + shift, source.root_generation()));
      page_count += source.PageCount();
      if (TPDFObject* ref = form ? FormReference(source) : nullptr) {
        TPDFDictionary* source_form = source.Get(ref->AsIndRef()->RefNumber)->AsDictionary();
        TPDFArray* fields = first->MutableArray(form, "Fields");
        TPDFArray* co = first->MutableArray(form, "CO");
        AppendShiftedReferences(source_form->GetArray("Fields"), fields, pool, shift);
        AppendShiftedReferences(source_form->GetArray("CO"), co, pool, shift);
      }
      WriteSource(source, writer, shift, {});
      shift += source.reader().HighestNumber();
      next.reset();
    } catch (...) {
      return {merged_before, kMergeFailed};
    }
    if (progress) progress(static_cast<int>(k * 100 / steps));
  }

  try {
    root->SetValue("Count", pool.NewNumeric(static_cast<double>(page_count)));
    std::vector<int> later;
    for (const auto& [number, object] : first->changed()) later.push_back(number);
    std::sort(later.begin(), later.end());
    std::string text;
    for (int number : later) {
      text.clear();
      first->Changed(number)->AppendPDF(text);
      writer.WriteObject(number, first->reader().GenerationOf(number), text);
    }
    TPDFDictionary* trailer = first->trailer();
    trailer->SetValue("Size", pool.NewNumeric(shift + 1.0));
    // Each pairwise step renews the second /ID element of its first file.
    for (size_t step = 0; step < std::min<size_t>(files.size() - 1, 2); ++step) {
      RenewId(trailer, pool, &first->reader());
    }
    std::string trailer_text;
    trailer->AppendPDF(trailer_text);
    writer.WriteTrailer(trailer_text);
    if (writer.failed()) return {0, kMergeFailed};
  } catch (...) {
    return {0, kMergeFailed};
  }
  if (!out->CommitAs(output)) return {0, kMergeCannotReplaceOutput};
  return {static_cast<int>(files.size()), kMergeOk};
}

MergeResult MergeFileList(const std::vector<std::string>& files, const std::string& output,
                          const std::string& temp_folder, const MergeProgress& progress) {
  if (!FolderIsWritable(temp_folder) || files.size() < 2) return {};
  return MergePdfFiles(files, output, progress);
}

int MergeFiles(const std::string& first, const std::string& second, const std::string& output,
               int* last_error) {
  const MergeResult result = MergePdfFiles({first, second}, output);
  if (last_error && result.last_error != kMergeOk) *last_error = result.last_error;
  return result.merged == 2 ? 1 : 0;
}

}  // namespace veltrane::pdf
