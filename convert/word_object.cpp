#include "convert/word_object.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/beans/UnknownPropertyException.hpp>
#include <com/sun/star/container/NoSuchElementException.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/document/XTypeDetection.hpp>
#include <com/sun/star/frame/XLoadable.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/text/XTextFieldsSupplier.hpp>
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

#include "convert/document_content.h"
#include "convert/office_supply.h"
#include "convert/printer_setup.h"
#include "convert/printer_spooler.h"
#include "platform/locations.h"

namespace veltrane::convert {

using css::beans::PropertyValue;
using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
namespace fs = std::filesystem;


namespace {

const int kMaxHeadings = kOutlineEntries - 1;

bool IsTextExtension(std::string extension) {
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return extension == ".txt";
}

// The word processor decides the format from the content, as it does for a file opened by hand:
// older Word formats or RTF behind a .doc name open like any other document.
DetectedType DetectType(const Reference<css::uno::XComponentContext>& context, const rtl::OUString& url) {
  Reference<css::document::XTypeDetection> detection(
      context->getServiceManager()->createInstanceWithContext(
          "com.sun.star.document.TypeDetection", context),
      UNO_QUERY_THROW);
  Sequence<PropertyValue> descriptor = Properties({Property("URL", Any(url))});
  DetectedType detected;
  const rtl::OUString type = detection->queryTypeByDescriptor(descriptor, true);
  detected.type = ToUtf8(type);
  rtl::OUString text;
  for (const auto& p : descriptor) {
    if (p.Name == "FilterName" && (p.Value >>= text)) detected.filter = ToUtf8(text);
  }
  if (!type.isEmpty()) {
    Reference<css::container::XNameAccess> types(detection, UNO_QUERY_THROW);
    Sequence<PropertyValue> properties;
    types->getByName(type) >>= properties;
    for (const auto& p : properties) {
      if (p.Name == "PreferredFilter" && detected.filter.empty() && (p.Value >>= text)) detected.filter = ToUtf8(text);
      if (p.Name == "MediaType" && (p.Value >>= text)) detected.media_type = ToUtf8(text);
    }
  }
  return detected;
}

// The filter and its options for the document; throws ConversionError (the document cannot be
// opened) when its content is not what its extension names, so a picture named .docx never
// becomes a PDF of its bytes.
std::pair<rtl::OUString, rtl::OUString> ChooseFilter(const Reference<css::uno::XComponentContext>& context,
                                                     const rtl::OUString& url, const fs::path& path) {
  const DetectedType detected = DetectType(context, url);
  const std::string extension = path.extension().string();
  const std::string mismatch = ContentMismatch(extension, detected);
  if (!mismatch.empty()) {
    throw ConversionError("The document's content is " + mismatch + " (" + detected.type + "), not a " +
                              extension + " document",
                          kWordProcessorFailedString);
  }
  if (!IsTextExtension(extension)) return {FromUtf8(detected.filter), rtl::OUString()};
  // Plain text has no signature to detect: always its own filter, told the 8-bit code page when
  // the bytes cannot be anything else.
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return {"Text (encoded)", FromUtf8(TextFilterOptions(bytes))};
}

std::vector<Reference<css::text::XTextContent>> CommentsOf(
    const Reference<css::text::XTextFieldsSupplier>& supplier) {
  std::vector<Reference<css::text::XTextContent>> comments;
  const auto fields = supplier->getTextFields()->createEnumeration();
  while (fields->hasMoreElements()) {
    Reference<css::lang::XServiceInfo> info(fields->nextElement(), UNO_QUERY);
    if (info.is() && info->supportsService("com.sun.star.text.textfield.Annotation")) {
      comments.emplace_back(info, UNO_QUERY);
    }
  }
  return comments;
}

void RemoveComments(const Reference<css::lang::XComponent>& document) {
  Reference<css::text::XTextFieldsSupplier> supplier(document, UNO_QUERY);
  if (!supplier.is()) return;
  // With change tracking on, a removal would only be recorded as a change.
  Reference<css::beans::XPropertySet> settings(document, UNO_QUERY);
  if (settings.is()) settings->setPropertyValue("RecordChanges", Any(false));
  // Each pass over the fields crosses the pipe several times per field: the look that checks a
  // round's progress also gives the next round's list.
  auto comments = CommentsOf(supplier);
  while (!comments.empty()) {
    const size_t before = comments.size();
    for (const auto& comment : comments) {
      if (!comment.is()) continue;
      comment->getAnchor()->getText()->removeTextContent(comment);
    }
    comments = CommentsOf(supplier);
    if (comments.size() >= before) break;
  }
}

// Loads the document as an untitled copy and only then gives it a (hidden) window. Comments are
// removed before the window exists: they never reach the PDF, and the word processor builds a
// margin pane for them on its idle loop that needs user-interface files a headless installation
// lacks.
Reference<css::lang::XComponent> LoadWithoutComments(
    const Reference<css::uno::XComponentContext>& context,
    const Reference<css::frame::XDesktop2>& desktop, const rtl::OUString& url,
    const fs::path& path) {
  const auto [filter, filter_options] = ChooseFilter(context, url, path);
  if (filter.isEmpty()) {
    throw ConversionError("The word processor does not recognise the document's format",
                          kWordProcessorFailedString);
  }
  Reference<css::frame::XLoadable> model(
      context->getServiceManager()->createInstanceWithContext("com.sun.star.text.TextDocument",
                                                              context),
      UNO_QUERY_THROW);
  std::vector<PropertyValue> load = {
      Property("URL", Any(url)),
      Property("FilterName", Any(filter)),
      Property("AsTemplate", Any(true)),
      Property("ReadOnly", Any(true)),
      // Documents come from outside: no macros, no refreshing of linked content.
      Property("MacroExecutionMode", Any(css::document::MacroExecMode::NEVER_EXECUTE)),
      Property("UpdateDocMode", Any(css::document::UpdateDocMode::NO_UPDATE)),
  };
  if (!filter_options.isEmpty()) load.push_back(Property("FilterOptions", Any(filter_options)));
  Reference<css::lang::XComponent> document(model, UNO_QUERY_THROW);
  // The word processor stays in service after a document it cannot read: nothing of that
  // document may stay open in it.
  try {
    model->load(Properties(load));
    RemoveComments(document);
    Reference<css::frame::XComponentLoader> loader(desktop, UNO_QUERY_THROW);
    const auto shown = loader->loadComponentFromURL(
        "private:object", "_blank", 0,
        Properties({Property("Model", Any(Reference<css::frame::XModel>(model, UNO_QUERY_THROW))),
                    Property("Hidden", Any(true))}));
    if (!shown.is()) {
      throw ConversionError("The word processor cannot open the document",
                            kWordProcessorFailedString);
    }
  } catch (...) {
    Reference<css::util::XCloseable> closeable(document, UNO_QUERY);
    try {
      if (closeable.is()) closeable->close(true);
    } catch (...) {
    }
    throw;
  }
  return document;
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

  const auto url = FileUrl(path);
  office_->Call(
      [&](const Reference<css::frame::XDesktop2>& desktop) {
        document_ = LoadWithoutComments(office_->context(), desktop, url, path);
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
        const rtl::OUString outline_property("OutlineLevel");
        // Every call crosses the pipe (a fraction of a millisecond each, thousands per long
        // document): the walk asks only what it needs, and learns the end from the enumeration.
        while (heading_count_ < kMaxHeadings) {
          Any element;
          try {
            element = paragraphs->nextElement();
          } catch (const css::container::NoSuchElementException&) {
            break;
          }
          Reference<css::beans::XPropertySet> properties(element, UNO_QUERY);
          if (!properties.is()) continue;
          sal_Int16 outline = 0;
          try {
            properties->getPropertyValue(outline_property) >>= outline;
          } catch (const css::beans::UnknownPropertyException&) {
            continue;  // a table, which has no outline level
          }
          const int level = outline == 0 ? 10 : outline;  // 0 is body text
          if (level >= options_.bookmark_level + 2) continue;
          Reference<css::text::XTextRange> range(properties, UNO_QUERY);
          if (!range.is()) continue;  // not a paragraph
          view->gotoRange(range->getEnd(), false);
          auto& entry = (*headings_)[++heading_count_];
          entry.Level = level;
          entry.Text = ToUtf8(range->getString());
          entry.Page = pages->getPage() - 1;
        }
      },
      timeout());
}

void TWordObject::PrintDocument(int page_type, int print_item, bool use_range, int first_page,
                                int last_page, const std::string& handoff_folder) {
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
  SubmitSpoolJob(*printer, job, handoff_folder);
}

void TWordObject::WarmUp() {
  // The samples are written by the word processor once and kept with its profiles: writing them
  // loads export filters no document needs and costs more than reading them back.
  const fs::path folder = platform::StateFolder() / "office" / "warm-up";
  fs::create_directories(folder);
  const std::vector<std::pair<const char*, fs::path>> samples = {{"MS Word 2007 XML", folder / "sample.docx"},
                                                                 {"MS Word 97", folder / "sample.doc"}};
  for (const auto& [filter, path] : samples) {
    if (fs::exists(path)) continue;
    const fs::path part = path.string() + ".part";
    office_->Call(
        [&](const Reference<css::frame::XDesktop2>& desktop) {
          Reference<css::frame::XComponentLoader> loader(desktop, UNO_QUERY_THROW);
          const auto blank = loader->loadComponentFromURL("private:factory/swriter", "_blank", 0,
                                                          Properties({Property("Hidden", Any(true))}));
          Reference<css::util::XCloseable> closeable(blank, UNO_QUERY_THROW);
          try {
            Reference<css::text::XTextDocument>(blank, UNO_QUERY_THROW)->getText()->setString("Veltrane");
            Reference<css::frame::XStorable>(blank, UNO_QUERY_THROW)
                ->storeToURL(FileUrl(part),
                             Properties({Property("FilterName", Any(rtl::OUString::createFromAscii(filter)))}));
          } catch (...) {
            closeable->close(true);
            throw;
          }
          closeable->close(true);
        },
        timeout());
    fs::rename(part, path);
  }
  std::string pattern = (platform::TempFolder() / "veltrane-warm-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw ConversionError("Cannot create " + pattern);
  struct RemoveFolder {
    fs::path path;
    ~RemoveFolder() {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  } scratch{pattern};
  for (const auto& sample : samples) {
    OpenDocument(sample.second.string(), false);
    office_->Call(
        [&](const Reference<css::frame::XDesktop2>&) {
          Reference<css::frame::XStorable>(document_, UNO_QUERY_THROW)
              ->storeToURL(FileUrl(scratch.path / "sample.pdf"),
                           Properties({Property("FilterName", Any(rtl::OUString("writer_pdf_Export")))}));
        },
        timeout());
    CloseDocument();
  }
}

void TWordObject::EndWordProcessor() {
  document_.clear();
  if (office_) office_->MarkFailed();  // a failed instance is ended, not handed back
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
