#pragma once
// Small hand-built PDF files for the merge tests: one text line per page,
// correct classic cross-references, optional form fields and /ID.

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "pdf_builder.h"

namespace veltrane::pdf::testing {

struct TestPdf {
  std::vector<std::string> page_texts;
  std::vector<std::string> field_names{};  // form fields, /AcroForm as a reference
  bool with_id = true;
  bool encrypted = false;
  bool inherit_media_box = false;  // the page root holds /MediaBox, pages do not
};

// A PDF whose object i + 1 is objects[i], with correct cross-references;
// `trailer_entries` joins /Size in the trailer.
inline std::string BuildPdfFromObjects(const std::vector<std::string>& objects,
                                       const std::string& trailer_entries) {
  std::map<int, std::string> numbered;
  for (size_t i = 0; i < objects.size(); ++i) numbered.emplace(static_cast<int>(i + 1), objects[i]);
  return ClassicPdf(numbered, trailer_entries);
}

inline std::string BuildPdf(const TestPdf& spec) {
  std::vector<std::string> objects;  // objects[i] is number i + 1
  const int pages = static_cast<int>(spec.page_texts.size());
  // 1 catalog, 2 page root, 3 font, then page + content pairs, then fields, form, encrypt.
  const int first_field = 4 + 2 * pages;
  const int form = first_field + static_cast<int>(spec.field_names.size());
  std::string catalog = "<< /Type /Catalog /Pages 2 0 R";
  if (!spec.field_names.empty()) catalog += " /AcroForm " + std::to_string(form) + " 0 R";
  objects.push_back(catalog + " >>");
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
  objects.push_back("<< /Type /Pages /Count " + std::to_string(pages) + " /Kids [ " + kids + "]" +
                    (spec.inherit_media_box ? " /MediaBox [ 0 0 595 842 ]" : "") + " >>");
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (int i = 0; i < pages; ++i) {
    std::string page = "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 3 0 R >> >> /Contents " +
                       std::to_string(5 + 2 * i) + " 0 R";
    if (!spec.inherit_media_box) page += " /MediaBox [ 0 0 595 842 ]";
    objects.push_back(page + " >>");
    const std::string content = "BT /F1 24 Tf 72 700 Td (" + spec.page_texts[i] + ") Tj ET";
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                      "\nendstream");
  }
  std::string fields;
  for (size_t i = 0; i < spec.field_names.size(); ++i) {
    objects.push_back("<< /FT /Tx /T (" + spec.field_names[i] + ") /Rect [ 0 0 10 10 ] >>");
    fields += std::to_string(first_field + static_cast<int>(i)) + " 0 R ";
  }
  if (!spec.field_names.empty()) objects.push_back("<< /Fields [ " + fields + "] >>");
  if (spec.encrypted) objects.push_back("<< /Filter /Standard /V 1 /R 2 /O <00> /U <00> /P -4 >>");

  std::string trailer = " /Root 1 0 R";
  if (spec.with_id) trailer += " /ID [ <0102> <0102> ]";
  if (spec.encrypted) trailer += " /Encrypt " + std::to_string(objects.size()) + " 0 R";
  return BuildPdfFromObjects(objects, trailer);
}

inline void WritePdf(const std::string& path, const TestPdf& spec) {
  std::ofstream(path, std::ios::binary) << BuildPdf(spec);
}

}  // namespace veltrane::pdf::testing
