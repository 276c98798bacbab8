/*
 * Merges PDF files by streaming their objects into a scratch file beside the output. The first
 * source's page root, catalog and form objects are held back while its other objects are written
 * unchanged. Each later source has its page tree parented under that root, is renumbered above
 * everything written before it, is written in full, and is then released. Finally the held-back
 * objects are written with the new /Count, /PageLabels and form arrays, followed by a trailer with
 * a new /Size and /ID. The scratch file replaces the output, or is recompacted into it, only after
 * every file has merged.
 */
#include "pdf/core/merge_files.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "pdf/core/md5.h"
#include "pdf/core/page_labels.h"
#include "pdf/core/scratch_file.h"
#include "pdf/core/merge_source.h"
#include "pdf/core/smart_pdf_writer.h"

namespace veltrane::pdf {
namespace {

// Hashes the local time of day, the identity pointer's value and the steady-clock ticks, so two
// merges within the same second still give different text.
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
  // An existing array whose second element is a string keeps its first element and gets a new
  // second one.
  if (array && array->Count() >= 2 && array->Get(1) && array->Get(1)->AsString()) {
    array->Put(1, pool.NewString(text, 1));
    return;
  }
  TPDFArray* fresh = pool.NewArray();
  fresh->Add(pool.NewString(text, 1));
  fresh->Add(pool.NewString(text, 1));
  trailer->SetValue("ID", fresh);
}

// The form dictionary of a catalog when /AcroForm is a reference to one.
TPDFObject* FormReference(TMergeSource& doc) {
  TPDFObject* value = doc.catalog() ? doc.catalog()->GetValue("AcroForm") : nullptr;
  if (!value || !value->AsIndRef()) return nullptr;
  TPDFObject* form = doc.Get(value->AsIndRef()->RefNumber);
  return form && form->AsDictionary() ? value : nullptr;
}

// Only indirect references are copied, each moved up by shift: 5 0 R with shift 120 becomes 125 0
// R. Direct entries are dropped.
void AppendShiftedReferences(TPDFArray* source, TPDFArray* target, TPDFStructure& pool, int shift) {
  if (!source) return;
  for (int i = 0; i < source->Count(); ++i) {
    if (TPDFIndRef* ref = source->Get(i) ? source->Get(i)->AsIndRef() : nullptr) {
      target->Add(pool.NewIndRef(ref->RefNumber + shift, ref->RefGeneration));
    }
  }
}

// "" when the file opens for reading, else why not.
std::string OpenProblem(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return std::string("cannot be opened: ") + std::strerror(errno);
  std::fclose(file);
  return {};
}

MergeResult Failure(int merged, int code, const std::string& file, const std::string& reason) {
  return {merged, code, file + ": " + reason};
}

// Loads a source; a failure says which file and why.
bool LoadSource(TMergeSource& source, const std::string& file, int merged, MergeResult& failure) {
  // Load can fail by returning false or by throwing; both cases fill failure with the file and
  // reason.
  try {
    if (source.Load(file)) return true;
    failure = Failure(merged, source.ErrorCode(), file, source.Error());
  } catch (const std::exception& e) {
    failure = Failure(merged, kMergeFailed, file, e.what());
  }
  return false;
}

// Saves the merged classic file again, packed into object streams, as `output`.
MergeResult SaveCompact(ScratchFile& merged, const std::string& output, int count) {
  if (!merged.Close()) return Failure(0, kMergeFailed, output, "cannot be written");
  TPDFDocument doc;
  if (!doc.LoadFromFile(merged.path())) return Failure(0, kMergeFailed, output, doc.LastErrorText());
  doc.Compact = true;
  if (!doc.SaveToFile(output)) {
    const std::string why = doc.LastErrorText().empty() ? "cannot be replaced" : doc.LastErrorText();
    return Failure(0, kMergeCannotReplaceOutput, output, why);
  }
  return {count, kMergeOk, {}};
}

}  // namespace

MergeResult MergePdfFiles(const std::vector<std::string>& files, const std::string& output,
                          const MergeProgress& progress, bool compact) {
  // Fewer than two files return a default result: merged 0 with kMergeOk.
  if (files.size() < 2) return {};
  // Both of the first two files are checked before any output is created.
  for (size_t k = 0; k < 2; ++k) {
    const std::string problem = OpenProblem(files[k]);
    if (!problem.empty()) return Failure(0, kMergeCannotOpenSource, files[k], problem);
  }
  auto out = ScratchFile::Beside(output);
  if (!out) return Failure(0, kMergeCannotReplaceOutput, output, "cannot be written");
  auto first = std::make_unique<TMergeSource>();
  auto next = std::make_unique<TMergeSource>();
  MergeResult failure;
  // The first two sources are loaded together; the remaining sources are loaded one at a time in
  // the loop.
  if (!LoadSource(*first, files[0], 0, failure) || !LoadSource(*next, files[1], 0, failure)) return failure;

  TSmartPDFWriter writer(out->stream());
  TPDFStructure& pool = first->pool();
  TPDFDictionary* root = first->root();
  TPDFArray* kids = nullptr;
  TPDFDictionary* form = nullptr;
  int64_t page_count = first->PageCount();
  int shift = 0;
  MergedPageLabels labels;
  try {
    writer.WriteHeader();
    // The first source's page root and form change as later sources join;
    // they are written after everything else, and so is its catalog, which gets the labels.
    first->MarkChanged(first->root_number(), root);
    labels.Append(ReadPageLabels(first->document()), first->PageCount());
    if (first->catalog_number() > 0 && first->catalog()) first->MarkChanged(first->catalog_number(), first->catalog());
    // An indirect /Kids array is marked changed by MutableArray, so it is held back with the root.
    kids = first->MutableArray(root, "Kids");
    if (TPDFObject* ref = FormReference(*first)) {
      form = first->MutableDictionary(ref);
      // Indirect /Fields and /CO arrays are marked changed now, so they land in the held-back set
      // below and later sources can still append to them.
      for (const char* key : {"Fields", "CO"}) {
        TPDFObject* value = form->GetValue(key);
        if (value && value->AsIndRef()) first->MutableArray(form, key);
      }
    }
    std::unordered_set<int> later;
    for (const auto& [number, object] : first->changed()) later.insert(number);
    // Writes everything else at its original number. The held-back numbers are written at the end.
    first->WriteObjects(writer, 0, later);
    // Source objects written after this point are renumbered up by shift. After the first file,
    // shift is its highest object number.
    shift = first->HighestNumber();
  } catch (const std::exception& e) {
    return Failure(0, kMergeFailed, files[0], e.what());
  }

  const int steps = static_cast<int>(files.size()) - 1;
  for (size_t k = 1; k < files.size(); ++k) {
    // After file k is merged, files 0..k-1 are counted as merged before it. A failure at k == 1
    // reports 0 because the first two count as one step.
    const int merged_before = k >= 2 ? static_cast<int>(k) : 0;
    if (k >= 2) {
      const std::string problem = OpenProblem(files[k]);
      if (!problem.empty()) return Failure(merged_before, kMergeCannotOpenSource, files[k], problem);
      next = std::make_unique<TMergeSource>();
      if (!LoadSource(*next, files[k], merged_before, failure)) return failure;
    }
    try {
      TMergeSource& source = *next;
      // Copies inherited MediaBox, CropBox and Rotate onto every page, so pages keep their
      // geometry under the first file's root. Pages with none get 612×792.
      source.MaterialiseInheritedBoxes();
      TPDFDictionary* source_root = source.root();
      // Written as a number below the shift: every reference of this source
      // moves up by the shift when it is written.
      source_root->SetValue("Parent", source.pool().NewIndRef(first->root_number() - shift,
                                                              first->root_generation()));
      source.MarkChanged(source.root_number(), source_root);
      // The kid reference lives in the first source's pool, which is never shifted again, so it
      // takes the already-shifted number.
      kids->Add(pool.NewIndRef(source.root_number() + shift, source.root_generation()));
      page_count += source.PageCount();
      labels.Append(ReadPageLabels(source.document()), source.PageCount());
      // Form fields are merged only when the first file has an indirect form dictionary;
      // FormReference has already checked that the source's target is a dictionary.
      if (TPDFObject* ref = form ? FormReference(source) : nullptr) {
        TPDFDictionary* source_form = source.Get(ref->AsIndRef()->RefNumber)->AsDictionary();
        TPDFArray* fields = first->MutableArray(form, "Fields");
        TPDFArray* co = first->MutableArray(form, "CO");
        AppendShiftedReferences(source_form->GetArray("Fields"), fields, pool, shift);
        AppendShiftedReferences(source_form->GetArray("CO"), co, pool, shift);
      }
      source.WriteObjects(writer, shift, {});
      // The next source starts above this one's highest shifted number.
      shift += source.HighestNumber();
      // Frees this source before the next one loads, so only two sources are in memory at a time.
      next.reset();
    } catch (const std::exception& e) {
      return Failure(merged_before, kMergeFailed, files[k], e.what());
    }
    // Percent of the pairwise steps done: with 3 files, steps is 2, so it reports 50 and then 100.
    if (progress) progress(static_cast<int>(k * 100 / steps));
  }

  try {
    // The sum of every source's /Count, with negative or missing counts taken as 0.
    root->SetValue("Count", pool.NewNumeric(static_cast<double>(page_count)));
    if (const auto joined = labels.Result(); !joined.empty() && first->catalog()) {
      first->catalog()->SetValue("PageLabels", PageLabelTree(pool, joined));
    }
    std::vector<int> later;
    for (const auto& [number, object] : first->changed()) later.push_back(number);
    // Held-back objects are written in ascending number order, at their original numbers, because
    // the first source is never shifted.
    std::sort(later.begin(), later.end());
    std::string text;
    for (int number : later) {
      text.clear();
      first->Changed(number)->AppendPDF(text);
      writer.WriteObject(number, first->GenerationOf(number), text);
    }
    TPDFDictionary* trailer = first->trailer();
    // shift now equals the highest object number written, so /Size is one more than it.
    trailer->SetValue("Size", pool.NewNumeric(shift + 1.0));
    // Each pairwise step renews the second /ID element of its first file.
    for (size_t step = 0; step < std::min<size_t>(files.size() - 1, 2); ++step) {
      RenewId(trailer, pool, first.get());
    }
    std::string trailer_text;
    trailer->AppendPDF(trailer_text);
    writer.WriteTrailer(trailer_text);
    if (writer.failed()) return Failure(0, kMergeFailed, output, "cannot be written");
  } catch (const std::exception& e) {
    return Failure(0, kMergeFailed, output, e.what());
  }
  // With compact set, the scratch file is reloaded and saved again instead of being committed
  // directly.
  if (compact) return SaveCompact(*out, output, static_cast<int>(files.size()));
  if (!out->CommitAs(output)) return Failure(0, kMergeCannotReplaceOutput, output, "cannot be replaced");
  return {static_cast<int>(files.size()), kMergeOk, {}};
}

MergeResult MergeFileList(const std::vector<std::string>& files, const std::string& output,
                          const std::string& temp_folder, const MergeProgress& progress, bool compact) {
  // The temporary folder is only checked for writability here; the merge itself writes its scratch
  // file beside the output.
  if (files.size() < 2) return {};
  if (!FolderIsWritable(temp_folder)) return {0, kMergeFailed, temp_folder + ": the temporary folder cannot be written"};
  return MergePdfFiles(files, output, progress, compact);
}

int MergeFiles(const std::string& first, const std::string& second, const std::string& output,
               int* last_error) {
  // Returns 1 only when both files merged. last_error is written only on failure.
  const MergeResult result = MergePdfFiles({first, second}, output);
  if (last_error && result.last_error != kMergeOk) *last_error = result.last_error;
  return result.merged == 2 ? 1 : 0;
}

}  // namespace veltrane::pdf
