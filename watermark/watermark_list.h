#pragma once
// TWatermarkList: the user's watermarks in order, the list file "Default.wm" that stores them,
// and applying them to a document.
//
//   TWatermarkList list;
//   if (!list.LoadFromFile(path)) for (auto& e : list.LoadErrors()) log(e);  // good entries stay
//   list.ApplyTo(engine, {"/out/report.pdf", global, log});

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "watermark/apply_context.h"
#include "watermark/watermark.h"

namespace veltrane::pdf {
class TPDFEngine;
}

namespace veltrane::watermark {

class TWatermarkList {
 public:
  void Add(std::shared_ptr<TWaterMark> entry) { entries_.push_back(std::move(entry)); }
  // Removes the first occurrence; false when the entry is not in the list.
  bool Remove(const TWaterMark* entry);
  int Count() const { return static_cast<int>(entries_.size()); }
  TWaterMark& operator[](int i) { return *entries_[static_cast<size_t>(i)]; }
  const TWaterMark& operator[](int i) const { return *entries_[static_cast<size_t>(i)]; }
  std::shared_ptr<TWaterMark> Entry(int i) const { return entries_[static_cast<size_t>(i)]; }
  std::string Version;  // as read from the file

  // Appends the file's entries. A value that cannot be read keeps its default and reading goes
  // on; false when the file is missing or damaged or a value was bad (LoadErrors says which).
  bool LoadFromFile(const std::filesystem::path& path);
  bool LoadFromText(std::string_view xml);
  const std::vector<std::string>& LoadErrors() const { return errors_; }

  // The list file's text, and writing it (temporary file, fsync, rename).
  std::string ToText() const;
  bool SaveToFile(const std::filesystem::path& path) const;

  // Applies every entry to the engine's selected document, in list order; one already recorded
  // there (same name, same MarkGuid) is counted as applied. The mark is recorded only after the
  // drawing succeeded. True when every entry is applied; `failed` gets the names of the others.
  bool ApplyTo(pdf::TPDFEngine& engine, const ApplyContext& context, std::vector<std::string>* failed = nullptr) const;

 private:
  std::vector<std::shared_ptr<TWaterMark>> entries_;
  std::vector<std::string> errors_;
};

// The list file's number forms.
std::string FormatListDouble(double value);
// Optional "-", digits, "." and at most 9 decimals; nullopt without a digit.
std::optional<double> ParseListDouble(std::string_view text);

}  // namespace veltrane::watermark
