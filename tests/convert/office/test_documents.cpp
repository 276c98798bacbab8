/*
 * Builds test inputs, either as strings or as files on disk. FlatOdt writes flat OpenDocument XML
 * by hand, and SaveAs has the word processor load that XML and store it again with an export
 * filter, encrypting it when a password is given. RtfDocument and WriteDocument produce minimal
 * RTF and Write bytes directly. SaveAs borrows an office instance from the shared pool, runs the
 * load and store inside its Call, and hands the instance back afterwards.
 */
#include "tests/convert/office/test_documents.h"

#include <stdexcept>

#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/frame/XLoadable.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include "convert/office_supply.h"

namespace veltrane::test {

using css::beans::PropertyValue;
using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY_THROW;
namespace fs = std::filesystem;

namespace {

// Only '<' and '&' are replaced, which is enough for the element content that FlatOdt places the
// text in.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '<') out += "&lt;";
    else if (c == '&') out += "&amp;";
    else out += c;
  }
  return out;
}

// Little-endian, low byte first: 0x1234 appends 0x34 then 0x12. Bits above 16 are dropped.
void Word16(std::string& out, unsigned value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

// Low half first, so 128 becomes the bytes 80 00 00 00.
void Word32(std::string& out, unsigned value) {
  Word16(out, value & 0xFFFF);
  Word16(out, value >> 16);
}

}  // namespace

// With pages <= 0 the loop never runs, so the text body stays empty and no heading is written.
std::string FlatOdt(int pages, const std::vector<Heading>& headings, const std::string& body,
                    int fill) {
  std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:automatic-styles>
 <style:style style:name="Break" style:family="paragraph" style:parent-style-name="Standard">
  <style:paragraph-properties fo:break-before="page"/>
 </style:style>
</office:automatic-styles>
<office:body><office:text>
)";
  // Each page opens with its marker. Every page after the first uses the "Break" style, whose
  // break-before starts a new page, so PAGEMARKn is the first line of page n. Headings whose page
  // lies outside 1..pages are never emitted.
  for (int page = 1; page <= pages; ++page) {
    xml += std::string("<text:p text:style-name=\"") + (page > 1 ? "Break" : "Standard") +
           "\">PAGEMARK" + std::to_string(page) + "</text:p>\n";
    for (int i = 0; i < fill; ++i) {
      xml += "<text:p text:style-name=\"Standard\">" + Escape(body) + "</text:p>\n";
    }
    for (const auto& h : headings) {
      if (h.page != page) continue;
      xml += "<text:h text:style-name=\"Heading_20_" + std::to_string(h.level) +
             "\" text:outline-level=\"" + std::to_string(h.level) + "\">" + Escape(h.text) +
             "</text:h>\n<text:p text:style-name=\"Standard\">" + Escape(body) + "</text:p>\n";
    }
  }
  xml += "</office:text></office:body></office:document>\n";
  return xml;
}

void SaveAs(const fs::path& source, const fs::path& target, const std::string& filter,
            const std::string& password) {
  auto office = convert::TakeOffice(std::chrono::seconds(60));
  office->Call(
      [&](const Reference<css::frame::XDesktop2>& desktop) {
        // Loaded without a window: a window would build a margin pane for comments, which a
        // headless installation cannot.
        const auto context = office->context();
        Reference<css::frame::XLoadable> document(
            context->getServiceManager()->createInstanceWithContext(
                "com.sun.star.text.TextDocument", context),
            UNO_QUERY_THROW);
        // The source is always read with the flat XML filter, whatever its extension.
        document->load(convert::Properties(
            {convert::Property("URL", Any(convert::FileUrl(source))),
             convert::Property("FilterName", Any(rtl::OUString("OpenDocument Text Flat XML")))}));
        std::vector<PropertyValue> store_args{convert::Property("FilterName", Any(convert::FromUtf8(filter)))};
        // An empty password adds no EncryptionData, so the stored file is unencrypted.
        if (!password.empty()) {
          // The OOXML filter encrypts with the password given as encryption data.
          css::beans::NamedValue keys[2];
          keys[0].Name = "OOXPassword";
          keys[0].Value <<= convert::FromUtf8(password);
          keys[1].Name = "CryptoType";
          keys[1].Value <<= rtl::OUString("Standard");
          store_args.push_back(convert::Property("EncryptionData", Any(Sequence<css::beans::NamedValue>(keys, 2))));
        }
        Reference<css::frame::XStorable>(document, UNO_QUERY_THROW)
            ->storeToURL(convert::FileUrl(target), convert::Properties(store_args));
        Reference<css::util::XCloseable>(document, UNO_QUERY_THROW)->close(true);
      },
      std::chrono::seconds(120));
  convert::GiveBackOffice(std::move(office));
  // The store reports no result of its own, so the file's presence is the only success check here.
  if (!fs::exists(target)) throw std::runtime_error("the word processor wrote no " + target.string());
}

// The text is inserted raw: control words such as "\\par" in it take effect, and braces or
// backslashes are not escaped.
std::string RtfDocument(const std::string& text) {
  return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24 " + text + "\\par}\n";
}

// Worked example with 10 bytes of text: fc_mac = 138, pn_char = 2, pn_para = 3 and pn_end = 4. The
// text fills bytes 128..137 and is zero-padded to 256. The two 128-byte property pages follow,
// giving 512 bytes in total, which is pn_end * 128.
std::string WriteDocument(const std::string& text) {
  // Header page, text from byte 128, then one character and one paragraph property page whose
  // single run covers the whole text with the default properties.
  const unsigned fc_mac = 128 + static_cast<unsigned>(text.size());
  // Rounds up to the first whole 128-byte page after the text.
  const unsigned pn_char = (fc_mac + 127) / 128;
  const unsigned pn_para = pn_char + 1;
  const unsigned pn_end = pn_para + 1;
  std::string out;
  Word16(out, 0137061);  // plain Write document, no OLE objects
  Word16(out, 0);
  Word16(out, 0125400);
  for (int i = 0; i < 4; ++i) Word16(out, 0);
  Word32(out, fc_mac);
  Word16(out, pn_para);
  for (int i = 0; i < 5; ++i) Word16(out, pn_end);  // no font, section, page or font-name tables
  // The header is zero-filled up to byte 96, where the page count goes. The rest of the 128-byte
  // header stays zero.
  out.resize(96, '\0');
  Word16(out, pn_end);  // page count
  out.resize(128, '\0');
  out += text;
  out.resize(pn_char * 128, '\0');
  // Both pages are identical. Each holds one run from byte 128 to fc_mac, is padded to 127 bytes,
  // and ends in a byte of 1 for that one run.
  for (int page = 0; page < 2; ++page) {
    std::string fkp;
    Word32(fkp, 128);
    Word32(fkp, fc_mac);
    Word16(fkp, 0xFFFF);  // default properties
    fkp.resize(127, '\0');
    fkp += '\1';
    out += fkp;
  }
  return out;
}

}  // namespace veltrane::test
