// TPDFXRefReader: finds startxref and walks the cross-reference sections of a file image:
// classic tables, cross-reference streams, hybrid files (/XRefStm) and the /Prev chain of
// incremental updates, newest first. Every entry is reported through OnEntry; the caller keeps the
// first report per object number, so the newest definition wins. A section already read is never
// read again, which cuts /Prev loops. A walk that fails says why in Error(): where it stopped
// and what it expected there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace veltrane::pdf {

class TPDFXRefReader {
 public:
  // kind: 'n' in use (second = offset, third = generation), 'c' compressed (second = object
  // stream number, third = index), 'f' free, ' ' another stream entry type (both 0).
  using EntryCallback = std::function<void(std::int64_t number, std::int64_t second, char kind, std::int64_t third)>;
  using TrailerCallback = std::function<void(const std::string& trailerText)>;
  using SectionCallback = std::function<void(std::size_t offset)>;

  explicit TPDFXRefReader(std::string_view image) : image_(image) {}

  EntryCallback OnEntry;
  TrailerCallback OnTrailer;
  SectionCallback OnSection;
  bool Hybrid = false;

  // Offset named by the last startxref, 0 when none is found.
  std::size_t FindStartXRef() const;
  bool ReadSection(std::size_t offset);
  // Why the walk failed ("" while it has not): the first damage met, with its offset.
  const std::string& Error() const { return error_; }

  // Most sections one walk reads; a longer chain is cut.
  static constexpr int kMaxSections = 100000;

 private:
  bool ReadClassicTable(std::size_t pos);
  bool ReadXRefStream(std::size_t objectStart);
  std::string_view Window(std::size_t from, std::size_t length) const;
  bool Failed(std::string reason);

  std::string_view image_;
  std::unordered_set<std::size_t> visited_;
  int sections_ = 0;
  bool hasPrev_ = false;           // the section just read names an older one
  std::int64_t pendingPrev_ = 0;   // its offset (negative when unusable)
  int depth_ = 0;
  std::string error_;
};

}  // namespace veltrane::pdf
