#include "convert/word_object.h"

#include <algorithm>
#include <filesystem>

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/document/UpdateDocMode.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/text/XPageCursor.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include "convert/office_supply.h"
#include "convert/printer_setup.h"
#include "convert/printer_spooler.h"
#include "platform/code_page.h"

namespace veltrane::convert {

using css::beans::PropertyValue;
using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
namespace fs = std::filesystem;

OutlineArray Outlines;
int OutlineCount = 0;

namespace {

const int kMaxHeadings = kOutlineEntries - 1;

// Without a filter name an unreadable file would be imported silently as plain text.
std::string FilterForExtension(std::string extension) {
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  if (extension == ".docx") return "MS Word 2007 XML";
  if (extension == ".doc") return "MS Word 97";
  if (extension == ".dot") return "MS Word 97 Vorlage";
  if (extension == ".rtf") return "Rich Text Format";
  if (extension == ".wri") return "MS_Write";
  if (extension == ".txt") return "Text (encoded)";
  return "";
}

std::string ToWindows1252(const rtl::OUString& text) {
  return platform::Utf16ToWin1252(
      std::u16string_view(reinterpret_cast<const char16_t*>(text.getStr()), text.getLength()));
}

Reference<css::text::XPageCursor> PageCursorOf(const Reference<css::lang::XComponent>& document,
                                              Reference<css::text::XTextViewCursor>* view) {
  Reference<css::frame::XModel> model(document, UNO_QUERY_THROW);
  Reference<css::text::XTextViewCursorSupplier> supplier(model->getCurrentController(),
                                                         UNO_QUERY_THROW);
  *view = supplier->getViewCursor();
  return Reference<css::text::XPageCursor>(*view, UNO_QUERY_THROW);
}

}  // namespace

WordOptions WordOptionsFrom(const settings::TSecuritySet& settings) {
  return {settings.hBookmarkEanbled, settings.hBookmarkLevel, std::max(settings.hTimeout, 1)};
}

std::vector<int> PagesToPrint(int page_count, int page_type, bool use_range, int first, int last) {
  const bool odd_or_even = page_type == 1 || page_type == 2;
  if (!use_range && !odd_or_even) return {};
  const int from = use_range ? std::max(first, 1) : 1;
  const int to = use_range ? std::min(last, page_count) : page_count;
  std::vector<int> pages;
  for (int p = from; p <= to; ++p) {
    if (page_type == 1 && p % 2 == 0) continue;
    if (page_type == 2 && p % 2 == 1) continue;
    pages.push_back(p);
  }
  // An empty selection would print the whole document; a job that prints nothing would never
  // get an answer from the printer.
  if (pages.empty()) {
    throw ConversionError("No page of the document's " + std::to_string(page_count) +
                          " lies in the chosen print range");
  }
  return pages;
}

std::string PageListText(const std::vector<int>& pages) {
  std::string text;
  for (size_t i = 0; i < pages.size();) {
    size_t j = i;
    while (j + 1 < pages.size() && pages[j + 1] == pages[j] + 1) ++j;
    if (!text.empty()) text += ',';
    text += std::to_string(pages[i]);
    if (j > i) text += '-' + std::to_string(pages[j]);
    i = j + 1;
  }
  return text;
}

TWordObject::TWordObject(const WordOptions& options)
    : options_(options), office_(TakeOffice(std::chrono::seconds(std::max(options.timeout_seconds, 30)))) {}

TWordObject::~TWordObject() {
  CloseDocument();
  GiveBackOffice(std::move(office_));
}

void TWordObject::OpenDocument(const std::string& path, bool plain) {
  CloseDocument();
  *headings_ = OutlineArray{};
  heading_count_ = 0;
  if (!fs::is_regular_file(path)) throw ConversionError("The document does not exist: " + path);

  std::vector<PropertyValue> args = {
      Property("Hidden", Any(true)),
      Property("AsTemplate", Any(true)),
      Property("ReadOnly", Any(true)),
      // Documents come from outside: no macros, no refreshing of linked content.
      Property("MacroExecutionMode", Any(css::document::MacroExecMode::NEVER_EXECUTE)),
      Property("UpdateDocMode", Any(css::document::UpdateDocMode::NO_UPDATE)),
  };
  const std::string filter = FilterForExtension(fs::path(path).extension().string());
  if (!filter.empty()) args.push_back(Property("FilterName", Any(FromUtf8(filter))));
  const auto url = FileUrl(path);

  office_->Call(
      [&](const Reference<css::frame::XDesktop2>& desktop) {
        Reference<css::frame::XComponentLoader> loader(desktop, UNO_QUERY_THROW);
        document_ = loader->loadComponentFromURL(
            url, "_blank", 0, Properties(args));
        if (!document_.is()) {
          throw ConversionError("The word processor cannot open the document",
                                kWordProcessorFailedString);
        }
      },
      timeout());

  if (options_.bookmarks && !plain) CollectHeadings();
}

void TWordObject::CollectHeadings() {
  office_->Call(
      [&](const Reference<css::frame::XDesktop2>&) {
        Reference<css::text::XTextViewCursor> view;
        const auto pages = PageCursorOf(document_, &view);
        Reference<css::text::XTextDocument> text(document_, UNO_QUERY_THROW);
        Reference<css::container::XEnumerationAccess> access(text->getText(), UNO_QUERY_THROW);
        const auto paragraphs = access->createEnumeration();
        const rtl::OUString paragraph_service("com.sun.star.text.Paragraph");
        while (heading_count_ < kMaxHeadings && paragraphs->hasMoreElements()) {
          Reference<css::lang::XServiceInfo> info(paragraphs->nextElement(), UNO_QUERY);
          if (!info.is() || !info->supportsService(paragraph_service)) continue;  // tables
          Reference<css::beans::XPropertySet> properties(info, UNO_QUERY_THROW);
          sal_Int16 outline = 0;
          properties->getPropertyValue("OutlineLevel") >>= outline;
          const int level = outline == 0 ? 10 : outline;  // 0 is body text
          if (level >= options_.bookmark_level + 2) continue;
          Reference<css::text::XTextRange> range(info, UNO_QUERY_THROW);
          view->gotoRange(range->getEnd(), false);
          auto& entry = (*headings_)[++heading_count_];
          entry.Level = level;
          entry.Text = ToWindows1252(range->getString());
          entry.Page = pages->getPage() - 1;
        }
      },
      timeout());
}

void TWordObject::PrintDocument(int page_type, int print_item, bool use_range, int first_page,
                                int last_page) {
  if (!document_.is()) throw ConversionError("No document is open");
  const auto printer = platform::FindPrinter(kPrinterName);
  if (!printer) throw ConversionError(std::string("The printer \"") + kPrinterName + "\" is not installed");
  // Items 1..6 (properties, comments, styles, AutoText, key assignments, envelope) are lists the
  // word processor cannot print; values outside 0..6 mean the default, the document itself.
  if (print_item >= 1 && print_item <= 6) {
    throw ConversionError("The word processor can print only the document's content (print item " +
                          std::to_string(print_item) + ")");
  }

  std::string selection;
  if (use_range || page_type == 1 || page_type == 2) {
    int page_count = 0;
    office_->Call(
        [&](const Reference<css::frame::XDesktop2>&) {
          Reference<css::text::XTextViewCursor> view;
          const auto pages = PageCursorOf(document_, &view);
          pages->jumpToLastPage();
          page_count = pages->getPage();
        },
        timeout());
    selection = PageListText(PagesToPrint(page_count, page_type, use_range, first_page, last_page));
  }

  const fs::path job = NewSpoolJob(*printer);
  std::vector<PropertyValue> filter_data = {Property("ExportBookmarks", Any(false))};
  if (!selection.empty()) filter_data.push_back(Property("PageRange", Any(FromUtf8(selection))));
  const auto store_args = Properties({
      Property("FilterName", Any(rtl::OUString("writer_pdf_Export"))),
      Property("FilterData", Any(Properties(filter_data))),
  });
  try {
    office_->Call(
        [&](const Reference<css::frame::XDesktop2>&) {
          Reference<css::frame::XStorable> storable(document_, UNO_QUERY_THROW);
          storable->storeToURL(FileUrl(job), store_args);
        },
        timeout());
  } catch (...) {
    std::error_code ignored;
    fs::remove(job, ignored);
    throw;
  }
  SubmitSpoolJob(*printer, job);
}

void TWordObject::CloseDocument() {
  if (!document_.is()) return;
  if (office_ && !office_->failed()) {
    try {
      office_->Call(
          [&](const Reference<css::frame::XDesktop2>&) {
            Reference<css::util::XCloseable> closeable(document_, UNO_QUERY);
            if (closeable.is()) closeable->close(true);
            else document_->dispose();
          },
          timeout());
    } catch (const ConversionError&) {
      // Closing never stops freeing; a failed instance is replaced anyway.
    }
  }
  document_.clear();
}

}  // namespace veltrane::convert
