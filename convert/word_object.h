#pragma once
// The word-processor client: opens a document as a new untitled document, collects its
// headings, prints it to the virtual printer "KORA WRITER" and closes it.
//
//   TWordObject word(options);                  // takes the running word processor
//   word.OpenDocument("/in/report.docx", false);
//   word.PrintDocument(0, 0, false, 1, 1);      // page type, print item, range, from, to
//   word.CloseDocument();                       // destruction hands the word processor back

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <com/sun/star/lang/XComponent.hpp>

#include "convert/office_instance.h"
#include "settings/security_set.h"

namespace veltrane::convert {

// One heading: outline level (1..9, 10 = body text), text in UTF-8, 0-based page.
struct TWordOutline {
  int32_t Level = 0;
  std::string Text;
  int32_t Page = 0;
};

inline constexpr int kOutlineEntries = 1001;  // entry 0 stays empty; at most 1000 headings
using OutlineArray = std::array<TWordOutline, kOutlineEntries>;


// What the client needs of the conversion settings.
struct WordOptions {
  bool bookmarks = false;   // hBookmarkEanbled
  int bookmark_level = 3;   // hBookmarkLevel: levels below bookmark_level + 2 are headings
  int timeout_seconds = 60; // hTimeout: bound of every call into the word processor
};

WordOptions WordOptionsFrom(const settings::TSecuritySet& settings);

// The pages to print, or an empty list for the whole document. Page type 1 prints the odd pages
// only, 2 the even ones; a range limits both. Throws ConversionError when nothing is left.
std::vector<int> PagesToPrint(int page_count, int page_type, bool use_range, int first, int last);
// "1,3,5" / "3-5" text for the word processor's page selection.
std::string PageListText(const std::vector<int>& pages);

class TWordObject {
 public:
  // Takes the running word processor (or starts one). Throws ConversionError.
  explicit TWordObject(const WordOptions& options);
  ~TWordObject();  // closes the document and hands the word processor back (or quits a failed one)
  TWordObject(const TWordObject&) = delete;
  TWordObject& operator=(const TWordObject&) = delete;

  // The word processor always runs hidden; showing it is not possible headless.
  void SetVisible(bool visible) {}
  // Opens `path` as a new untitled document; collects headings when bookmarks are on and the
  // document is not plain (.txt .rtf .wri). Throws ConversionError.
  void OpenDocument(const std::string& path, bool plain);
  // Prints the open document to "KORA WRITER"; the print is answered in `handoff_folder` when
  // the conversion has one of its own. Throws ConversionError.
  void PrintDocument(int page_type, int print_item, bool use_range, int first_page, int last_page,
                     const std::string& handoff_folder = {});
  // Closes the open document without saving; failures are ignored.
  void CloseDocument();
  // Has the word processor load what a first document would wait for (the Word import filters,
  // the page layout, the PDF export): a small .docx and .doc (written by the word processor at
  // the first warm-up and kept) are read and exported the way documents are; nothing is printed.
  // Throws ConversionError.
  void WarmUp();
  // Ends the word processor at once, dropping the document unclosed: for the last document of
  // a process, whose copy holds nothing to save. Destruction then never reuses the instance.
  void EndWordProcessor();

  const OutlineArray& headings() const { return *headings_; }
  int heading_count() const { return heading_count_; }
  // The word processor's process group (tests end it to simulate a crash).
  pid_t process_group() const { return office_ ? office_->process_group() : -1; }

 private:
  void CollectHeadings();
  std::chrono::seconds timeout() const { return std::chrono::seconds(options_.timeout_seconds); }

  WordOptions options_;
  std::unique_ptr<OfficeInstance> office_;
  css::uno::Reference<css::lang::XComponent> document_;
  std::unique_ptr<OutlineArray> headings_ = std::make_unique<OutlineArray>();
  int heading_count_ = 0;
};

}  // namespace veltrane::convert
